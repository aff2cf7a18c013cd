/*
 * Turns one "print/..." output value and a page image into a page of a print job. PrintPage splits
 * the value into fields, settles the printer, picks the paper, starts the job when none is
 * running, then places and draws the page. The session holds the job across calls, while the
 * printer chosen by name is shared by all sessions behind a mutex. Pages reach the printer when
 * Finish ends the job, which also happens after a failed page; Cancel or destruction drops them.
 */
#include "raskelprint/PagePrinting.h"

#include "ascii/Ascii.h"

#include "annotate/AnnotationText.h"

#include <cmath>
#include <mutex>

namespace raskel {

namespace {

std::string Trim(std::string_view text) {
    return std::string(ascii::Trim(text, " "));
}

// The printer chosen by name lives as long as the module, like the printer object it stands for.
std::mutex g_printerMutex;
// Read and written under g_printerMutex. Empty means that no printer was chosen by name, so a
// session falls back to the default printer.
std::string g_currentPrinter;

constexpr print::PaperSize kLetter{8.5, 11};

// A setting's value as a positive 16-bit whole number, or 0 when it does not apply.
int SettingValue(const std::string& field) {
    // Rounding comes before the range check: "2.6" gives 3, while "-1" and "40000" give 0. Callers
    // can then treat 0 as "leave this setting out".
    std::int32_t v = RoundWhole(LeadingNumber(field));
    return v > 0 && v <= 32767 ? v : 0;
}

struct PaperChoice {
    int code;
    const char* media;
    print::PaperSize size;
};
constexpr PaperChoice kPapers[] = {
    {1, "na_letter_8.5x11in", {8.5, 11}},
    {5, "na_legal_8.5x14in", {8.5, 14}},
    {8, "iso_a3_297x420mm", {297 / 25.4, 420 / 25.4}},
    {9, "iso_a4_210x297mm", {210 / 25.4, 297 / 25.4}},
    {11, "iso_a5_148x210mm", {148 / 25.4, 210 / 25.4}},
};

// Returns a pointer into the constant table, so it stays valid and nobody owns it. A setting of 0
// matches no entry and gives null.
const PaperChoice* Paper(const PrintFields& fields) {
    int v = SettingValue(fields.setting3);
    for (const PaperChoice& p : kPapers)
        if (p.code == v)
            return &p;
    return nullptr;
}

} // namespace

PrintFields ParsePrintFields(std::string_view output) {
    // Missing fields are empty; the ninth keeps any further "/".
    std::string parts[9];
    std::size_t start = 0;
    // A trailing "/" leaves start equal to the size, where find and substr are still valid and
    // yield an empty last field.
    for (int k = 0; k < 9 && start <= output.size(); ++k) {
        // The ninth field skips the search and takes the rest, so "8/9/10" stays whole as the
        // document name.
        std::size_t slash = k < 8 ? output.find('/', start) : std::string_view::npos;
        if (slash == std::string_view::npos) {
            parts[k] = std::string(output.substr(start));
            break;
        }
        parts[k] = std::string(output.substr(start, slash - start));
        start = slash + 1;
    }
    // The first part, the word "print" itself, is not kept or checked here.
    PrintFields f;
    f.width = parts[1];
    f.left = parts[2];
    f.top = parts[3];
    f.setting1 = parts[4];
    f.setting2 = parts[5];
    f.setting3 = parts[6];
    f.printer = Trim(parts[7]);
    f.document = Trim(parts[8]);
    return f;
}

std::vector<print::JobOption> PrinterSettingOptions(const PrintFields& fields) {
    std::vector<print::JobOption> options;
    if (int copies = SettingValue(fields.setting1))
        options.push_back({"copies", std::to_string(copies)});
    switch (SettingValue(fields.setting2)) {
    case 1:
        options.push_back({"sides", "one-sided"});
        break;
    case 2:
        options.push_back({"sides", "two-sided-long-edge"});
        break;
    case 3:
        options.push_back({"sides", "two-sided-short-edge"});
        break;
    default:
        break;
    }
    if (const PaperChoice* p = Paper(fields))
        options.push_back({"media", p->media});
    return options;
}

std::optional<print::PaperSize> PaperForSetting(const PrintFields& fields) {
    if (const PaperChoice* p = Paper(fields))
        return p->size;
    return std::nullopt;
}

print::Box ComputePrintPageBox(double left, double top, double width, int xres, int yres, int pictureWidth,
                               int pictureHeight, const print::PaperSize& paper) {
    // The picture's size in inches, or in pixels scaled alike when a resolution is unknown.
    // Pixels within a quarter of square print as square, as the component always did (a 200 by
    // 180 dpi page keeps its pixel shape); clearly oblong pixels, such as a fax page either way
    // up, are corrected so the page prints in its true proportions.
    double pw = pictureWidth, ph = pictureHeight;
    // The 1.25 and 0.8 limits mirror each other. A fax of 204 by 98 has a ratio of about 2.08 and
    // is converted to inches; 200 by 180 has about 1.11 and keeps its pixel counts. Only the
    // proportion of pw to ph matters below, so either unit works.
    if (xres > 1 && yres > 1) {
        const double ratio = static_cast<double>(xres) / yres;
        if (ratio >= 1.25 || ratio <= 0.8) {
            pw /= xres;
            ph /= yres;
        }
    }
    const double l = left * 1000, t = top * 1000;
    // With no pixels to show, the box stays a point at the left and top offsets; this also keeps
    // the divisions below from dividing by zero.
    double r = l, b = t;
    if (pw > 0 && ph > 0) {
        if (width >= 0) {
            // A left edge of 1 gives 6.5 inches. From 7.5 on, the width is zero or negative, and
            // PrintPageImage refuses the resulting box.
            if (width == 0)
                width = 7.5 - left; // 8 inches less the left edge and a half-inch margin
            r = l + width * 1000;
            b = t + width * 1000 * ph / pw;
        } else {
            // The magnitude is rounded first: a width of -2 gives a margin of 0.5 inch.
            const double margin = RoundWhole(std::fabs(width)) * 0.25;
            const double availableWidth = paper.width - 0.5 - left - margin;
            const double availableHeight = paper.height - 0.5 - top - margin;
            // The side with the smaller scale limits the picture. On Letter at left 1, top 1 and
            // width -1 the room is 6.75 by 9.25 inches; a 100 by 400 picture is limited by height
            // and becomes 9.25 high and 2.3125 wide.
            if (availableHeight / ph < availableWidth / pw) {
                b = t + 1000 * availableHeight;
                r = l + 1000 * availableHeight * pw / ph;
            } else {
                r = l + 1000 * availableWidth;
                b = t + 1000 * availableWidth * ph / pw;
            }
        }
    }
    return {RoundWhole(l), RoundWhole(t), RoundWhole(r), RoundWhole(b)};
}

int PrintPageImage(print::PrintJob& job, const raster::ImageDescriptor& page, double left, double top,
                   double width, int xres, int yres, const print::PaperSize& paper) {
    // What the page shows is its working area (a crop narrows it), not the whole bitmap.
    const raster::Area area = page.WorkingArea();
    if (page.image.Empty() || area.Empty())
        return print::kBadImage;
    const print::Box box =
        ComputePrintPageBox(left, top, width, xres, yres, area.Width(), area.Height(), paper);
    // Offsets beyond the room make the edges cross or meet. Checking before StartPage means a
    // refused page adds nothing to the job, so the pages before it can still be sent.
    if (box.right <= box.left || box.bottom <= box.top)
        return print::kBadBox;
    int s = job.StartPage(paper);
    if (s == print::kOk)
        s = job.DrawImage(page.image, area, box);
    if (s == print::kOk)
        s = job.EndPage();
    return s;
}

std::string CurrentPrinter() {
    std::lock_guard lock(g_printerMutex);
    // Returns a copy made under the lock, so the caller can use it after another thread changes
    // the name.
    return g_currentPrinter;
}

void ResetCurrentPrinter() {
    std::lock_guard lock(g_printerMutex);
    g_currentPrinter.clear();
}

PrintSession::~PrintSession() {
    Cancel();
}

int PrintSession::ChoosePrinter(const PrintFields& fields) {
    // The first name found in a session settles the choice; names in later pages are not looked up
    // again. A failed lookup returns before anything is changed.
    if (!fields.printer.empty() && !m_printerChosen) {
        std::optional<std::string> found = print::FindPrinter(fields.printer);
        if (!found)
            return kPrinterNotFound;
        {
            std::lock_guard lock(g_printerMutex);
            g_currentPrinter = *found;
        }
        // The lock has been released by now, so the hook may call CurrentPrinter without
        // deadlocking on the mutex. The flag is set first, so a nested call does not choose again.
        m_printerChosen = true;
        if (m_onPrinterChosen)
            m_onPrinterChosen();
    }
    // A running job stays with the printer it was started on, even if the current printer has
    // changed since.
    if (m_job.Started())
        return 0;
    m_printer = CurrentPrinter();
    if (m_printer.empty())
        m_printer = print::DefaultPrinterName();
    return 0;
}

int PrintSession::PrintPage(std::string_view output, const raster::ImageDescriptor& page, int xres,
                            int yres) {
    PrintFields fields = ParsePrintFields(output);
    if (int r = ChoosePrinter(fields); r != 0)
        return r;

    // Paper is settled per page: setting 3 first, then the printer's default paper, then Letter.
    print::PaperSize paper = kLetter;
    if (auto chosen = PaperForSetting(fields))
        paper = *chosen;
    else if (auto fromPrinter = m_printer.empty() ? std::nullopt : print::DefaultPaper(m_printer))
        paper = *fromPrinter;

    int s = print::kOk;
    // The document name and the job options are taken from the page that starts the job; those of
    // later pages have no effect on it.
    if (!m_job.Started()) {
        std::string document = fields.document.empty() ? "Raskel50" : fields.document;
        if (m_printer.empty())
            s = print::kNoPrinter;
        else
            s = m_job.Start(m_printer, document, PrinterSettingOptions(fields));
    }
    if (s == print::kOk)
        s = PrintPageImage(m_job, page, LeadingNumber(fields.left), LeadingNumber(fields.top),
                           LeadingNumber(fields.width), xres, yres, paper);
    // The page's own status is reported, and the result of Finish is dropped. If no page was
    // printed before, Finish cancels the job instead of sending it.
    if (s != print::kOk) {
        // The pages printed before stay printed.
        Finish();
        return s + kPrintFailedBase;
    }
    return 0;
}

int PrintSession::Finish() {
    if (!m_job.Started())
        return 0;
    // A job without pages is cancelled rather than sent, and LastJobId keeps its earlier value.
    if (m_job.Pages() == 0) {
        m_job.Cancel();
        return 0;
    }
    int id = 0;
    int s = m_job.End(&id);
    m_lastJobId = id;
    return s == print::kOk ? 0 : s + kPrintFailedBase;
}

void PrintSession::Cancel() {
    m_job.Cancel();
}

} // namespace raskel
