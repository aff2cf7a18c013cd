/*
 * Carries one print run of the view from the print command to the spooler. Run settles the printer
 * and the range, plans the pages, starts the job, feeds it page by page and then ends or cancels
 * it. A patent's pages come over the control's data path through a page source and a sink, while
 * other pages come from the loaded file or from the image on screen; both ways meet in
 * PrintSingle. Events are pumped between pages so that the progress dialog can be cancelled, which
 * also means the view can be destroyed in the middle of a run. The plan, the progress counter and
 * the dialog are shared by these steps, so their order matters.
 */
#include "viewercontrolui/CVEKViewPrint.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "viewercontrol/UsptoAddress.h"
#include "viewercontrol/UsptoPrintRun.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/PrintDialogs.h"
#include "viewershared/CPalometApp.h"
#include "viewershared/PrintPage.h"
#include "viewersharedui/CPrintOptionsDlg.h"
#include "viewersharedui/PrintSetup.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>

using namespace viewer;

namespace {

// One flag for the whole process and not one per view: events pumped during a run can deliver
// another print command, from this view or a different one.
bool g_running = false;

// Copies the application's values as they stand, so ReadPrintPreferences has to run first. Both
// callers see to that: the print run in OnPreparePrinting, the options dialog just before its
// call.
PrintSettings SettingsFrom(const CPalometApp& app) {
    PrintSettings s;
    s.style = app.m_nPrintStyle;
    s.leftMargin = app.m_dLeftMargin;
    s.rightMargin = app.m_dRightMargin;
    s.topMargin = app.m_dTopMargin;
    s.bottomMargin = app.m_dBottomMargin;
    s.widthSize = app.m_dWidthSize;
    s.heightSize = app.m_dHeightSize;
    s.horzAlign = app.m_nHorzAlign;
    s.vertAlign = app.m_nVertAlign;
    s.maintainAspect = app.m_bMaintainAspect;
    s.headerFileName = app.m_bHeaderFileName;
    s.headerUrlName = app.m_bHeaderUrlName;
    s.headerImageInfo = app.m_bHeaderImageInfo;
    s.headerPrintInfo = app.m_bHeaderPrintInfo;
    s.footerPageNum = app.m_bFooterPageNum;
    s.footerDate = app.m_bFooterDate;
    return s;
}

} // namespace

// When a hook is set, its result stands in for ShowModal, so it has to return wxID_OK for the run
// to go on. The reference lets a caller assign or clear it.
std::function<int(CVEKCustomPrintDlg&)>& CVEKViewPrint::DialogHook() {
    static std::function<int(CVEKCustomPrintDlg&)> hook;
    return hook;
}

// Called after a page and before events are pumped, so a Cancel made in the hook is seen before
// the next page starts.
std::function<void(CPrintProgressDlg&, int)>& CVEKViewPrint::PageHook() {
    static std::function<void(CPrintProgressDlg&, int)> hook;
    return hook;
}

bool CVEKViewPrint::Running() {
    return g_running;
}

CVEKViewPrint::CVEKViewPrint(CVEKView& view, ViewOwner& control, ViewFrame& frame)
    : m_view(view), m_control(control), m_frame(frame), m_viewRef(&view) {}

// Takes the dialog down on the ways out that skip OnEndPrinting or leave it early because the view
// is gone. After a normal end m_progress is already null and nothing happens here.
CVEKViewPrint::~CVEKViewPrint() {
    if (CPrintProgressDlg* dialog = m_progress.get())
        dialog->Destroy();
}

// m_view is no protection against the view being destroyed, so ask this after each step that pumps
// events and before touching m_view again.
bool CVEKViewPrint::Alive() const {
    return m_viewRef.get() != nullptr;
}

// Returns the job id that End fills in, or 0 when the run was refused, cancelled, had no pages or
// lost its view.
int CVEKViewPrint::Run() {
    // Tested before Done exists: a refused second call must not clear the flag that belongs to the
    // run still going on.
    if (g_running)
        return 0;
    g_running = true;
    // Clears the flag on each way out of Run, including the early returns below.
    struct Done {
        ~Done() { g_running = false; }
    } done;
    if (!OnPreparePrinting())
        return 0;
    int id = 0;
    if (OnBeginPrinting()) {
        // False means only that the view or control is gone. A page that fails ends the loop with
        // true, so if page 3 of 5 cannot be loaded, the two pages before it are still sent.
        if (!(m_uspto ? RunUsptoPages() : RunLocalPages()))
            return 0; // the control went away: the job is dropped with this object
        // Read before OnEndPrinting, which destroys the dialog. Without a dialog no page was
        // prepared, and the page count decides.
        const bool cancelled = m_progress && m_progress->Cancelled();
        if (cancelled || m_job.Pages() == 0) {
            m_job.Cancel(); // nothing reaches the queue
        } else {
            const int status = m_job.End(&id);
            if (status != print::kOk)
                ThePalometApp().ShowMessage(std::string("The pages could not be sent to the printer: ") +
                                            print::StatusText(status));
        }
    }
    // Also runs when OnBeginPrinting refused, to clear the busy flag. m_bPrinting, set once the
    // job has started, tells it whether a page has to be put back.
    OnEndPrinting();
    return id;
}

// Prints the planned pages of anything but a patent. A failed or cancelled page leaves the loop
// and still returns true; false is kept for a view that no longer exists.
bool CVEKViewPrint::RunLocalPages() {
    for (int page = m_plan.first; page <= m_plan.last; ++page) {
        if (!OnPrepareDC(page))
            break;
        if (!Alive())
            return false;
        if (!OnPrint(page))
            break;
        if (CPrintProgressDlg* dialog = m_progress.get(); dialog && PageHook())
            PageHook()(*dialog, page);
        // Lets the dialog receive its Cancel click while input to the other windows is disabled.
        // The view may be destroyed in here, hence the check that follows.
        wxSafeYield(m_progress.get(), true);
        if (!Alive())
            return false;
        if (m_progress && m_progress->Cancelled()) {
            m_bStopped = true;
            break;
        }
    }
    return true;
}

// Settles the kind of document, the printer and the range before any job exists. Each return of
// false clears m_bBusy itself, because Run then leaves without calling OnEndPrinting.
bool CVEKViewPrint::OnPreparePrinting() {
    CPalometApp& app = ThePalometApp();
    app.m_bBusy = true;
    m_uspto = m_view.IsUsptoDocument();
    m_pair = !m_uspto && m_view.IsPairPage();
    const bool local = m_view.GetDocument().HasFile();
    // The highest page number the dialog accepts and the total given to the page texts. It is held
    // at 1 or more, so a document whose count is still 0 offers one page.
    if (m_pair)
        m_nMaxPage = 1;
    else if (m_uspto)
        m_nMaxPage = app.m_bPairMode ? 1 : std::max(1, m_view.UsptoRuns().pageCount);
    else
        m_nMaxPage = local ? std::max(1, m_view.m_nPageCount) : std::max(1, m_control.ImageCount());
    app.ReadPrintPreferences();
    // Direct printing skips the dialog: the chosen printer, the whole range, one copy.
    if (app.m_bPrintDirect) {
        m_printer = ChosenPrinter();
        m_range = PrintRange::All;
        m_copies = 1;
    } else {
        CVEKCustomPrintDlg::Options options;
        options.sectionsOffered = m_uspto && !app.m_bPairMode;
        options.pageNumbers = !app.m_bPairMode && !m_pair;
        options.maxPage = m_nMaxPage;
        options.currentPage = m_uspto ? m_view.UsptoRuns().currentPage : m_view.m_nCurrentPage;
        if (m_uspto) {
            // A section can be picked only if the document's index lists it: 2 is the drawings, 3
            // the specifications, 4 the claims.
            const imagepages::SectionTable& table = m_view.Navigation().Index().sections;
            options.drawings = table.Find(SectionNameFor(2)).has_value();
            options.specifications = table.Find(SectionNameFor(3)).has_value();
            options.claims = table.Find(SectionNameFor(4)).has_value();
        }
        options.printSave = app.m_bPrintSave;
        options.printSaveOpen = app.m_bPrintSaveOpen;
        options.printDirect = app.m_bPrintDirect;
        CVEKCustomPrintDlg dialog(&m_view, options);
        const int result = DialogHook() ? DialogHook()(dialog) : dialog.ShowModal();
        if (result != wxID_OK) {
            app.m_bBusy = false;
            return false;
        }
        m_printer = dialog.Printer();
        m_copies = dialog.Copies();
        m_range = dialog.Range();
        m_from = dialog.From();
        m_to = dialog.To();
        m_section = dialog.Section();
    }
    if (m_printer.empty()) {
        app.ShowMessage("There is no printer to print on. Please install a printer and try again.");
        app.m_bBusy = false;
        return false;
    }
    return true;
}

// Checks and plans first and starts the job last, so a refused range or a section that was not
// found leaves no job behind.
bool CVEKViewPrint::OnBeginPrinting() {
    CPalometApp& app = ThePalometApp();
    // OnEndPrinting tests the same pair of values to choose its status text, so change both
    // together.
    if (m_range == PrintRange::Sections && m_section < 0) {
        app.ShowMessage(
            "Custom Print Function is not Activated. Click anywhere on the image and then Select the "
            "Print Button.");
        return false;
    }
    if (m_uspto) {
        if (!PlanUsptoPages())
            return false;
    } else {
        const bool local = m_view.GetDocument().HasFile() && m_view.m_nPageCount >= 2;
        // A file with fewer than two pages is planned as one page, which OnPrint then takes from
        // the screen.
        m_plan = PlanLocalRun(m_range, m_from, m_to, m_view.m_nCurrentPage, local ? m_view.m_nPageCount : 1);
        if (!m_plan.valid)
            return false;
    }
    m_settings = SettingsFrom(app);
    m_landscape = app.m_bLandscape;
    std::string title = m_view.GetDocument().GetPathName().filename().string();
    // A patent is titled by its number and not by a file name: number 1234567 gives "US1234567".
    if (const std::optional<UsptoDocument>& doc = m_view.Navigation().Document(); m_uspto && doc)
        title = "US" + doc->number;
    if (title.empty())
        title = "Sorvia";
    // The copies go to the spooler as a job option, so each page is added to the job once. A count
    // of 0 or less is sent as "1".
    const int status = m_job.Start(m_printer, title, {{"copies", std::to_string(std::max(1, m_copies))}});
    if (status != print::kOk) {
        app.ShowMessage(std::string("Printing could not start: ") + print::StatusText(status));
        return false;
    }
    m_bPrinting = true;
    m_nProgressCounter = 1;
    if (m_pair && app.m_bPrintSave)
        StartPrintPlusSave();
    if (m_uspto) {
        // The page on screen, put back when the run is over.
        m_backup = m_view.GetImageWindow()->GetImage();
        // The sink reads runs.printing as its permission to go on: once it is cleared elsewhere,
        // the run stops.
        ViewRuns& runs = m_view.UsptoRuns();
        runs.printing = true;
        runs.printCounter = m_plan.first;
        if (app.m_bPrintSave)
            StartPrintPlusSave();
    }
    return true;
}

// Runs before each page and creates the dialog on the first one. That comes after
// StartPrintPlusSave, so the mode line can tell whether pages are also saved.
bool CVEKViewPrint::OnPrepareDC(int page) {
    if (m_control.IsClosing())
        return false;
    if (!m_progress) {
        auto* dialog = new CPrintProgressDlg(&m_view, "Sorvia", PrintModeLine(m_saver != nullptr), m_printer);
        dialog->SetRange(0, m_plan.total);
        dialog->SetStep(1);
        dialog->SetPos(m_plan.currentPageMode ? 1 : 0);
        dialog->Show();
        m_progress = dialog;
    }
    if (m_uspto) {
        // When only the current page is printed, the dialog shows the view's page number, whatever
        // number the loop carries.
        const int shown = m_plan.currentPageMode ? m_view.UsptoRuns().currentPage : page;
        m_progress->SetPageLine(PrintPageLine(true, m_plan.currentPageMode, shown, 0, m_sectionTitle));
    } else {
        const bool local = m_view.m_nPageCount >= 2;
        const int shown = m_plan.currentPageMode ? m_view.m_nCurrentPage : page;
        const int of = m_plan.currentPageMode ? m_view.m_nPageCount : m_plan.last;
        m_progress->SetPageLine(local ? PrintPageLine(false, false, shown, of, "")
                                      : PrintPageLine(false, false, 1, 1, ""));
    }
    m_progress->SetTotalLine(PrintTotalLine(m_plan.total));
    m_progress->Update();
    return true;
}

// Three sources: a PAIR page and a single image come from the screen, a file of two or more pages
// is loaded page by page. Patent pages do not pass through here but through UsptoSink.
bool CVEKViewPrint::OnPrint(int page) {
    if (m_pair) {
        // Saved first, then printed, as a patent page of print plus save.
        const raster::Image& image = m_view.GetImageWindow()->GetImage();
        if (m_saver)
            m_saver->SavePrintedPage(m_view.UsptoRuns().currentPage, &image);
        const bool ok = PrintSingle(image);
        Progress();
        return ok;
    }
    if (m_view.GetDocument().HasFile() && m_view.m_nPageCount >= 2)
        return PrintLocalPage(page);
    const bool ok = PrintSingle(m_view.GetImageWindow()->GetImage());
    Progress();
    return ok;
}

// Call it after PrintSingle, which works out the page number from the counter before it is raised.
// On the second of four pages the dialog gets 2 and 4, and the counter moves on to 3.
void CVEKViewPrint::Progress() {
    if (!m_progress)
        return;
    m_progress->SetPercent(PrintPercentText(m_nProgressCounter, m_plan.total));
    m_progress->SetPos(m_nProgressCounter);
    ++m_nProgressCounter;
}

// Loads the page into an image of its own, so a failed load leaves the view as it was. The false
// it returns ends the run, and m_bIncomplete makes the final status say so.
bool CVEKViewPrint::PrintLocalPage(int page) {
    const int count = m_view.m_nPageCount;
    m_frame.SetStatusText(desktopwx::ToWx(PrintingStatus(page, count)));
    raster::Image image;
    const int status = m_view.GetDocument().LoadPage(page, image);
    if (status != raster::kOk) {
        // The page is not printed: nothing of another page goes out under its number.
        m_bIncomplete = true;
        ThePalometApp().ShowMessage(std::string(kPrintNotComplete) + " " + CVEKDoc::LoadErrorText(status));
        return false;
    }
    // A run over several pages shows each page as it prints; printing the current page leaves the
    // screen alone.
    if (!m_plan.currentPageMode)
        m_view.GetImageWindow()->SetImage(image);
    const bool ok = PrintSingle(image);
    Progress();
    return ok;
}

// The step shared by all kinds of page: it gathers the header and footer texts and adds one page
// to the job. A printer that gives no metrics is treated with the default ones.
bool CVEKViewPrint::PrintSingle(const raster::Image& image) {
    std::optional<PrinterMetrics> portrait = MetricsOf(m_printer);
    if (!portrait)
        portrait = PrinterMetrics{};
    PageTexts texts;
    const std::string& begin = m_control.DataPath().BeginAddress();
    const bool usptoPage = m_uspto || m_pair;
    texts.header.address = usptoPage && !begin.empty() ? begin : m_control.DataPath().Src();
    texts.header.fileName = m_view.GetDocument().GetPathName().stem().string();
    texts.header.imageWidth = image.Width();
    texts.header.imageHeight = image.Height();
    // The counter starts at 1, so the first planned page has to be added: in a run from page 5,
    // the third page has counter 3 and gets 3 + 5 - 1 = 7.
    const int page = m_nProgressCounter + m_plan.first - 1;
    if (m_pair)
        texts.page = m_view.UsptoRuns().currentPage;
    else if (m_uspto)
        texts.page = m_plan.currentPageMode ? m_view.UsptoRuns().currentPage : page;
    else
        texts.page = m_plan.currentPageMode ? m_view.m_nCurrentPage : page;
    texts.maxPage = m_nMaxPage;
    texts.usptoPage = usptoPage;
    texts.now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Each page turns by its own image: a wide page prints across a turned sheet.
    return PrintImagePage(m_job, *portrait, m_landscape, m_settings, image, texts) == print::kOk;
}

// Puts the view back and clears the busy flag. With the view gone it does nothing, and the
// destructor takes care of the dialog.
void CVEKViewPrint::OnEndPrinting() {
    CPalometApp& app = ThePalometApp();
    if (!Alive())
        return;
    // Has to be read before the dialog is destroyed just below.
    const bool cancelled = m_progress && m_progress->Cancelled();
    if (CPrintProgressDlg* dialog = m_progress.get()) {
        dialog->Destroy();
        m_progress = nullptr;
    }
    const bool local = m_view.GetDocument().HasFile() && m_view.m_nPageCount >= 2;
    if (local && m_bPrinting) {
        // The view shows page 1 again after a run over the pages; the current page after one page.
        const int page = m_plan.currentPageMode ? m_view.m_nCurrentPage : 1;
        if (!m_plan.currentPageMode)
            m_view.ShowPage(1);
        m_frame.SetStatusText(desktopwx::ToWx(PrintedPageStatus(page, m_view.m_nPageCount)));
    }
    if (m_uspto && m_bPrinting) {
        // The page the user was looking at comes back; the run ends on it.
        ViewRuns& runs = m_view.UsptoRuns();
        // The reference image is restored along with the window's, so both hold the page that was
        // on screen before the run.
        if (!m_backup.Empty()) {
            m_view.GetImageWindow()->SetImage(m_backup);
            m_view.m_reference = m_backup;
            m_backup.Free();
        }
        runs.printing = false;
        // After the user's Abort the status keeps the data path's "Aborted: Page n".
        if (!m_bUserAborted)
            m_frame.SetStatusText(desktopwx::ToWx(PrintDoneStatus(m_saver != nullptr, runs.currentPage)));
        runs.printCounter = runs.currentPage;
    }
    // From here the later text wins: an incomplete run replaces the aborted message, which
    // replaces the status set above.
    if (m_range == PrintRange::Sections && m_section < 0)
        m_frame.SetStatusText("Print NOT Activated");
    if (cancelled)
        m_frame.SetStatusText(kPrintAborted);
    if (m_bIncomplete)
        m_frame.SetStatusText(kPrintNotComplete);
    // Kept until now because the closing status above still asks whether pages were saved.
    m_saver.reset();
    m_bPrinting = false;
    app.m_bBusy = false;
}

// Turns the chosen range into m_plan. For a section its pages are searched first; for other ranges
// first and last stay 0. OnBeginPrinting has already refused a negative m_section, which is used
// as an index here.
bool CVEKViewPrint::PlanUsptoPages() {
    CPalometApp& app = ThePalometApp();
    ViewRuns& runs = m_view.UsptoRuns();
    m_sectionTitle.clear();
    int first = 0, last = 0;
    if (m_range == PrintRange::Sections) {
        m_sectionTitle = SectionPrintTitle(m_section);
        m_frame.SetStatusText("Begin PRINTING....");
        const bool found = m_view.FindSectionPages();
        if (m_view.IsClosing())
            return false;
        first = app.m_nSectionFirst[m_section];
        last = app.m_nSectionLast[m_section];
        // A section needs a real span: 0 to 0 is refused, 4 to 4 is one page.
        if (!found || first < 1 || first > last) {
            app.ShowMessage(m_view.Navigation().TimedOut()
                                ? "Time Out Searching and Printing the Requested Section. Please try again"
                                : "Requested Section not found to Print. Please try again");
            return false;
        }
        m_frame.SetStatusText(wxString::Format("Page %d ", runs.currentPage));
    }
    m_plan = PlanUsptoRun(m_range, m_from, m_to, runs.currentPage, runs.pageCount, first, last);
    return m_plan.valid;
}

namespace {

// Reports of print plus save go to message boxes; its status to the frame.
class PrintSaveSite : public SaveSite {
public:
    explicit PrintSaveSite(ViewFrame& frame) : m_frame(frame) {}
    void SetStatus(const std::string& text) override { m_frame.SetStatusText(desktopwx::ToWx(text)); }

private:
    ViewFrame& m_frame;
};

} // namespace

// Needs m_plan to be set. Each early return leaves m_saver null, and the rest of the run takes
// that as printing without saving.
void CVEKViewPrint::StartPrintPlusSave() {
    CPalometApp& app = ThePalometApp();
    if (m_pair && m_view.IsUnnamedPairPage())
        return; // no name to save it under: the page prints without being saved
    const std::optional<UsptoDocument>& doc = m_view.Navigation().Document();
    // A PAIR page is saved under its application number, as its own file.
    const std::string number = m_pair ? ReadPairPageInfo(m_control.DataPath().BeginAddress()).appId
                                      : (doc ? doc->number : std::string());
    app.ReadSavePreferences();
    // The missing document is tested first, so no folder is composed for an empty number.
    if ((!m_pair && !doc) || !app.ComposeSaveFolder(number, true))
        return; // the folder's message was shown: the pages print without being saved
    SaveRunOptions options;
    // Plain joining of strings: the folder has to end in its separator already. Number 1234567
    // gives the file name 1234567.tif.
    options.chosen = std::filesystem::path(app.m_strSaveFolderSlash + number + ".tif");
    int first = m_plan.first, last = m_plan.last;
    if (m_pair) {
        options.perPage = true;
        first = last = m_view.UsptoRuns().currentPage;
    } else if (m_range == PrintRange::Sections) {
        options.suffix = std::string(SectionSuffix(m_section)); // a section is one merged file
    } else {
        options.perPage = m_plan.currentPageMode || app.m_nSaveStyle == 1;
    }
    options.saveFormat = app.m_nSaveFormat;
    // Created before the saver, which is handed a reference to it.
    m_saveSite = std::make_unique<PrintSaveSite>(m_frame);
    m_saver = std::make_unique<PrintedPageSaver>(options, *m_saveSite, first, last, app.m_bPrintSaveOpen,
                                                 app.m_nSaveViewFormat == 1);
}

namespace {

// The patent's pages for the run, fetched over the control's data path.
class ServerPages : public SavePageSource {
public:
    // Holds references only, so the document and the run state have to outlive the page loop.
    ServerPages(CTiffDataPath& data, const UsptoDocument& doc, ViewRuns& runs)
        : m_data(data), m_doc(doc), m_runs(runs) {}
    // An abort counts only when no image came: a page that arrived in spite of it is still
    // returned as an image.
    PageArrival FetchPage(int page, raster::Image& image) override {
        m_runs.printCounter = page;
        const PageArrival arrival = FetchUsptoPage(m_data, m_doc, page, image);
        // The user's Abort stops the run; the page did not fail.
        return arrival != PageArrival::Image && m_data.AbortConfirmed() ? PageArrival::Aborted : arrival;
    }

private:
    CTiffDataPath& m_data;
    const UsptoDocument& m_doc;
    ViewRuns& m_runs;
};

} // namespace

// Receives each fetched patent page and does for it what the loop in RunLocalPages does for a
// local one: prepare, print, call the hook, pump events.
class CVEKViewPrint::UsptoSink : public PrintPageSink {
public:
    explicit UsptoSink(CVEKViewPrint& run) : m_run(run) {}
    bool PrintPage(int page, const raster::Image& image) override {
        if (!m_run.OnPrepareDC(page))
            return false;
        const bool ok = m_run.PrintUsptoPage(page, image);
        if (CPrintProgressDlg* dialog = m_run.m_progress.get(); dialog && PageHook())
            PageHook()(*dialog, page);
        wxSafeYield(m_run.m_progress.get(), true);
        return ok;
    }
    // The view's existence is tested first because the last test reaches through it.
    bool Stopped() override {
        // The progress dialog's Cancel, the toolbar's Abort (it ends the run) or the control closing.
        return !m_run.Alive() || m_run.m_control.IsClosing() ||
               (m_run.m_progress && m_run.m_progress->Cancelled()) || !m_run.m_view.UsptoRuns().printing;
    }

private:
    CVEKViewPrint& m_run;
};

// Without a document it returns true with no page printed, and Run then cancels the empty job.
bool CVEKViewPrint::RunUsptoPages() {
    const std::optional<UsptoDocument>& doc = m_view.Navigation().Document();
    if (!doc)
        return true;
    ViewRuns& runs = m_view.UsptoRuns();
    // Clears an abort left from earlier, which would otherwise turn a failed page into an aborted
    // one and mark this run as ended by the user.
    m_control.DataPath().SetAbortConfirmed(false);
    ServerPages pages(m_control.DataPath(), *doc, runs);
    UsptoSink sink(*this);
    const UsptoPrintResult result =
        PrintUsptoPages(m_plan, runs.currentPage, m_backup, pages, sink, m_saver.get());
    if (!Alive() || m_control.IsClosing())
        return false;
    if (result.failedPage)
        m_bIncomplete = true; // the data path has reported why the page did not come
    // Both are needed: a run stopped without a confirmed abort gets the normal closing status.
    m_bUserAborted = result.stopped && m_control.DataPath().AbortConfirmed();
    return true;
}

// Keeps printCounter on the page being printed. The status text changes only when that is the page
// the user was looking at.
bool CVEKViewPrint::PrintUsptoPage(int page, const raster::Image& image) {
    ViewRuns& runs = m_view.UsptoRuns();
    runs.printCounter = page;
    if (page == runs.currentPage)
        m_frame.SetStatusText(wxString::Format("Printing  %d", page));
    const bool ok = PrintSingle(image);
    Progress();
    return ok;
}

// The run lives on the stack until Run returns. By then this view may have been destroyed, so
// nothing of it may be used afterwards.
void CVEKView::OnFilePrint() {
    if (CVEKViewPrint::Running())
        return;
    CVEKViewPrint run(*this, m_control, *m_frame);
    run.Run();
}

void CVEKView::OnPrintOptions() {
    CPalometApp& app = ThePalometApp();
    app.ReadPrintPreferences();
    PrintOptionsValues values;
    values.settings = SettingsFrom(app);
    // Width and height belong to "Specify Size", the aspect to the styles that use it.
    if (app.m_nPrintStyle != kSpecifySize)
        values.settings.widthSize = values.settings.heightSize = 0;
    // Changes only the values shown in the dialog; the application's own settings stay as they
    // were read.
    if (app.m_nPrintStyle != kSpecifySize && app.m_nPrintStyle != kFitToPage)
        values.settings.maintainAspect = true;
    values.landscape = app.m_bLandscape;
    values.printDirect = app.m_bPrintDirect;
    values.printSave = app.m_bPrintSave;
    values.printSaveOpen = app.m_bPrintSaveOpen;
    const CPrintOptionsDlg::Form form{std::string(CPalometApp::kPreferencesKey), true, "Print Options",
                                      0xFFBBBB};
    CPrintOptionsDlg dialog(this, form, values, m_image->GetImage());
    dialog.ShowModal();
    // Read again however the dialog was closed, since its result is not looked at.
    app.ReadPrintPreferences();
}
