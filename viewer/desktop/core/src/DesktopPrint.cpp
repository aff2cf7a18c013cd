/*
 * Prints the open document page by page through one print job, using the session's own page and
 * slide loading to produce each image. Begin checks the request, reads the print preferences,
 * fixes the page range and starts the job; PrintPage is then called for page numbers in that
 * range, and End sends or cancels the job and puts the view back. A failed page sets m_failed,
 * which makes later PrintPage calls return false and End cancel the whole job.
 */
#include "lentara/DesktopPrint.h"

#include "desktop/Desktop.h"
#include "viewershared/PrintPage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace lentara {

namespace {

void Message(std::string_view text) {
    desktop::Messages().Show(text, kProgramName, desktop::Buttons::Ok, desktop::Icon::Warning);
}

} // namespace

viewer::PrintSettings PrintSettingsFrom(const LentaraPreferences& prefs) {
    viewer::PrintSettings s;
    s.style = prefs.printStyle;
    s.leftMargin = prefs.leftMargin;
    s.rightMargin = prefs.rightMargin;
    s.topMargin = prefs.topMargin;
    s.bottomMargin = prefs.bottomMargin;
    s.widthSize = prefs.widthSize;
    s.heightSize = prefs.heightSize;
    s.horzAlign = prefs.horzAlign;
    s.vertAlign = prefs.vertAlign;
    s.maintainAspect = prefs.maintainAspect;
    s.headerFileName = prefs.headerFileName;
    s.headerUrlName = prefs.headerUrlName;
    s.headerImageInfo = prefs.headerImageInfo;
    s.headerPrintInfo = prefs.headerPrintInfo;
    s.footerPageNum = prefs.footerPageNum;
    s.footerDate = prefs.footerDate;
    return s;
}

DesktopPrintRun::DesktopPrintRun(ViewSession& session, LentaraPreferences& prefs)
    : m_session(session), m_prefs(prefs) {
    // The pages are numbered and planned from the whole count, also for a file just opened.
    m_session.CountPages();
}

// A slide file with one slide does not count: unless its image is multi-page, it prints as it
// stands without being loaded again.
bool DesktopPrintRun::Slides() const {
    return m_session.HasSlides() && m_session.SlideCount() >= 2;
}

// A multi-page image takes precedence over slides, as it does in PrintPage and Restore.
int DesktopPrintRun::MaxPage() const {
    if (m_session.IsMultiPage())
        return std::max(1, m_session.PageCount());
    return std::max(1, m_session.SlideCount());
}

bool DesktopPrintRun::Begin(const PrintRequest& request) {
    if (m_begun || !m_session.HasImage())
        return false;
    if (request.printer.empty() || !print::FindPrinter(request.printer)) {
        Message(kNoPrinterMessage);
        return false;
    }
    if (!m_prefs.ReadPrintPrefs())
        return false;
    m_request = request;
    m_settings = PrintSettingsFrom(m_prefs);
    const int maxPage = MaxPage();
    switch (request.range) {
    case PrintRange::Selection:
        // The page or slide on screen, under its own number.
        m_selection = true;
        // SlideIndex counts from 0 while printed pages count from 1: slide index 4 prints as page
        // 5.
        m_first = m_last = m_session.IsMultiPage() ? m_session.CurrentPage()
                           : Slides()              ? m_session.SlideIndex() + 1
                                                   : 1;
        break;
    case PrintRange::Pages: {
        // The ends may come in either order and are cut to the document. With 5 pages, 7 to 3
        // becomes 3 to 7 and prints 3 to 5, while 6 to 9 lies wholly outside and is refused.
        const int from = std::min(request.from, request.to), to = std::max(request.from, request.to);
        if (to < 1 || from > maxPage)
            return false;
        m_first = std::max(from, 1);
        m_last = std::min(to, maxPage);
        break;
    }
    case PrintRange::All:
    default:
        m_first = 1;
        m_last = maxPage;
        break;
    }
    std::string title = m_session.DocumentPath().filename().string();
    if (title.empty())
        title = std::string(kProgramName);
    // A copy count outside 1 to 999 is pulled to the nearer limit, so 0 prints one copy.
    const int copies = std::clamp(request.copies, 1, 999);
    const int status = m_job.Start(request.printer, title, {{"copies", std::to_string(copies)}});
    if (status == print::kNoPrinter) {
        Message(kNoPrinterMessage);
        return false;
    }
    if (status != print::kOk) {
        Message(std::string("Printing could not start: ") + print::StatusText(status));
        return false;
    }
    // Set only once the job has started, so End after a refused Begin neither touches the job nor
    // reloads the view.
    m_begun = true;
    return true;
}

bool DesktopPrintRun::PrintPage(int page) {
    if (!m_begun || m_failed || page < m_first || page > m_last)
        return false;
    // Selection prints the image on screen as it stands: reloading it would drop the user's
    // unsaved changes.
    const bool load = !m_selection;
    if (m_session.IsMultiPage()) {
        // A page that does not load is not printed: nothing else goes out under its number.
        if (load && !m_session.ShowPrintedPage(page)) {
            m_failed = true;
            return false;
        }
        char status[64];
        std::snprintf(status, sizeof status, "Printing %d of %d ", page, m_session.PageCount());
        m_session.SetStatus(status);
    } else if (Slides()) {
        if (load && !m_session.ShowPrintedSlide(page - 1)) {
            m_failed = true;
            return false;
        }
        m_session.SetStatus("Printing " + std::to_string(page) + " ");
    }
    // Taken after the load above, because loading replaces the shown image.
    const raster::Image& image = m_session.Shown();
    viewer::PageTexts texts;
    // The desktop viewer has no address: URL Info prints its four blanks alone, and so does File
    // Info for a slide file.
    if (!m_session.HasSlides())
        texts.header.fileName = m_session.ShownPath().stem().string();
    texts.header.imageWidth = image.Width();
    texts.header.imageHeight = image.Height();
    texts.page = page;
    // The total is that of the whole document, not of the chosen range: printing 3 to 5 of 10
    // pages still passes 10.
    texts.maxPage = MaxPage();
    texts.now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const int status = viewer::PrintImagePage(m_job, m_request.sheet, m_prefs.landscape, m_settings, image,
                                              texts, &m_layout);
    if (status != print::kOk) {
        Message(std::string("The page could not be printed: ") + print::StatusText(status));
        m_failed = true;
        return false;
    }
    return true;
}

// Printing leaves the view on the last page loaded, so this returns to the first page or slide. A
// selection was never reloaded, so only its status text is rewritten and unsaved changes stay on
// screen.
void DesktopPrintRun::Restore() {
    if (m_session.IsMultiPage()) {
        if (!m_selection)
            m_session.ShowPrintedPage(1);
        char status[64];
        std::snprintf(status, sizeof status, "Page %d of %d ", m_session.CurrentPage(),
                      m_session.PageCount());
        m_session.SetStatus(status);
    } else if (Slides()) {
        if (!m_selection)
            m_session.ShowPrintedSlide(0);
        m_session.SetStatus("Showing " + std::to_string(m_session.SlideIndex() + 1) + " ");
    }
}

int DesktopPrintRun::End(bool cancelled) {
    if (!m_begun)
        return 0;
    m_begun = false;
    int id = 0;
    // A job without pages is cancelled as well. In each of these cases id stays 0, which tells the
    // caller that nothing was sent.
    if (cancelled || m_failed || m_job.Pages() == 0) {
        m_job.Cancel();
    } else if (const int status = m_job.End(&id); status != print::kOk) {
        Message(std::string("The pages could not be sent to the printer: ") + print::StatusText(status));
        id = 0;
    }
    Restore();
    return id;
}

} // namespace lentara
