#include "viewercontrolui/CVEKViewPrint.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/PrintDialogs.h"
#include "viewershared/CPalometApp.h"
#include "viewersharedui/CPrintOptionsDlg.h"
#include "viewersharedui/PrintSetup.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>

using namespace viewer;

namespace {

constexpr double kTextPoints = 10;
bool g_running = false;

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

PrintImage ImageOf(const raster::Image& image) {
    double x = image.resolution.x, y = image.resolution.y;
    if (image.resolution.unit == raster::ResolutionUnit::Centimetre)
        x *= 2.54, y *= 2.54;
    return {image.Width(), image.Height(), x, y};
}

// Text widths in printer dots.
MeasureText Measure(const PrinterMetrics& sheet) {
    return [dpi = sheet.dpiX](std::string_view text) {
        return static_cast<int>(static_cast<long long>(print::TextWidth(text, kTextPoints)) * dpi / 1000);
    };
}

} // namespace

std::function<int(CVEKCustomPrintDlg&)>& CVEKViewPrint::DialogHook() {
    static std::function<int(CVEKCustomPrintDlg&)> hook;
    return hook;
}

std::function<void(CPrintProgressDlg&, int)>& CVEKViewPrint::PageHook() {
    static std::function<void(CPrintProgressDlg&, int)> hook;
    return hook;
}

bool CVEKViewPrint::Running() {
    return g_running;
}

CVEKViewPrint::CVEKViewPrint(CVEKView& view, CPalometCtrl& control, CMainFrame& frame)
    : m_view(view), m_control(control), m_frame(frame), m_viewRef(&view) {}

CVEKViewPrint::~CVEKViewPrint() {
    if (CPrintProgressDlg* dialog = m_progress.get())
        dialog->Destroy();
}

bool CVEKViewPrint::Alive() const {
    return m_viewRef.get() != nullptr;
}

int CVEKViewPrint::Run() {
    if (g_running)
        return 0;
    g_running = true;
    struct Done {
        ~Done() { g_running = false; }
    } done;
    if (!OnPreparePrinting())
        return 0;
    int id = 0;
    if (OnBeginPrinting()) {
        for (int page = m_plan.first; page <= m_plan.last; ++page) {
            if (!OnPrepareDC(page))
                break;
            if (!Alive())
                return 0; // the control went away: the job is dropped with this object
            if (!OnPrint(page))
                break;
            if (CPrintProgressDlg* dialog = m_progress.get(); dialog && PageHook())
                PageHook()(*dialog, page);
            wxSafeYield(m_progress.get(), true);
            if (!Alive())
                return 0;
            if (m_progress && m_progress->Cancelled()) {
                m_bStopped = true;
                break;
            }
        }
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
    OnEndPrinting();
    return id;
}

bool CVEKViewPrint::OnPreparePrinting() {
    CPalometApp& app = ThePalometApp();
    app.m_bBusy = true;
    const bool local = m_view.GetDocument().HasFile();
    m_nMaxPage = local ? std::max(1, m_view.m_nPageCount) : std::max(1, m_control.m_nImageCount);
    app.ReadPrintPreferences();
    if (app.m_bPrintDirect) {
        m_printer = ChosenPrinter();
        m_range = PrintRange::All;
        m_copies = 1;
    } else {
        CVEKCustomPrintDlg::Options options;
        options.sectionsOffered = m_control.m_dataPath.UsptoPage() && !app.m_bPairMode;
        options.pageNumbers = !app.m_bPairMode;
        options.maxPage = m_nMaxPage;
        options.currentPage = m_view.m_nCurrentPage;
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

bool CVEKViewPrint::OnBeginPrinting() {
    CPalometApp& app = ThePalometApp();
    if (m_range == PrintRange::Sections && m_section < 0) {
        app.ShowMessage(
            "Custom Print Function is not Activated. Click anywhere on the image and then Select the "
            "Print Button.");
        return false;
    }
    const bool local = m_view.GetDocument().HasFile() && m_view.m_nPageCount >= 2;
    m_plan = PlanLocalRun(m_range, m_from, m_to, m_view.m_nCurrentPage, local ? m_view.m_nPageCount : 1);
    if (!m_plan.valid)
        return false;
    m_settings = SettingsFrom(app);
    m_landscape = app.m_bLandscape;
    std::string title = m_view.GetDocument().GetPathName().filename().string();
    if (title.empty())
        title = "Sorvia";
    const int status = m_job.Start(m_printer, title, {{"copies", std::to_string(std::max(1, m_copies))}});
    if (status != print::kOk) {
        app.ShowMessage(std::string("Printing could not start: ") + print::StatusText(status));
        return false;
    }
    m_bPrinting = true;
    m_nProgressCounter = 1;
    return true;
}

bool CVEKViewPrint::OnPrepareDC(int page) {
    if (m_control.m_bClosing)
        return false;
    if (!m_progress) {
        auto* dialog = new CPrintProgressDlg(&m_view, "Sorvia", PrintModeLine(false), m_printer);
        dialog->SetRange(0, m_plan.total);
        dialog->SetStep(1);
        dialog->SetPos(m_plan.currentPageMode ? 1 : 0);
        dialog->Show();
        m_progress = dialog;
    }
    const bool local = m_view.m_nPageCount >= 2;
    const int shown = m_plan.currentPageMode ? m_view.m_nCurrentPage : page;
    const int of = m_plan.currentPageMode ? m_view.m_nPageCount : m_plan.last;
    m_progress->SetPageLine(local ? PrintPageLine(false, false, shown, of, "")
                                  : PrintPageLine(false, false, 1, 1, ""));
    m_progress->SetTotalLine(PrintTotalLine(m_plan.total));
    m_progress->Update();
    return true;
}

bool CVEKViewPrint::OnPrint(int page) {
    if (m_view.GetDocument().HasFile() && m_view.m_nPageCount >= 2)
        return PrintLocalPage(page);
    const bool ok = PrintSingle(m_view.GetImageWindow()->GetImage());
    Progress();
    return ok;
}

void CVEKViewPrint::Progress() {
    if (!m_progress)
        return;
    m_progress->SetPercent(PrintPercentText(m_nProgressCounter, m_plan.total));
    m_progress->SetPos(m_nProgressCounter);
    ++m_nProgressCounter;
}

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
    if (!m_plan.currentPageMode)
        m_view.GetImageWindow()->SetImage(image);
    const bool ok = PrintSingle(image);
    Progress();
    return ok;
}

bool CVEKViewPrint::PrintSingle(const raster::Image& image) {
    if (image.Empty())
        return false;
    std::optional<PrinterMetrics> portrait = MetricsOf(m_printer);
    if (!portrait)
        portrait = PrinterMetrics{};
    // Each page turns by its own image: a wide page prints across a turned sheet.
    const bool landscape = m_landscape && image.Width() >= image.Height();
    const PrinterMetrics sheet = landscape ? portrait->Turned() : *portrait;
    const PrintRect rect = ComputePrintRect(sheet, m_settings, ImageOf(image));
    if (m_job.StartPage({static_cast<double>(sheet.physicalWidth) / sheet.dpiX,
                         static_cast<double>(sheet.physicalHeight) / sheet.dpiY}) != print::kOk)
        return false;
    PrintHeader(sheet, rect, image);
    PrintFooter(sheet, rect, m_nProgressCounter + m_plan.first - 1);
    const print::Box box{ToThousandthsX(sheet, rect.x), ToThousandthsY(sheet, rect.y),
                         ToThousandthsX(sheet, static_cast<std::int64_t>(rect.x) + rect.width),
                         ToThousandthsY(sheet, static_cast<std::int64_t>(rect.y) + rect.height)};
    const int drawn = m_job.DrawImage(image, image.Whole(), box);
    return m_job.EndPage() == print::kOk && drawn == print::kOk;
}

void CVEKViewPrint::PrintHeader(const PrinterMetrics& sheet, const PrintRect& rect,
                                const raster::Image& image) {
    if (!m_settings.AnyHeader())
        return;
    HeaderSource source;
    source.address = m_control.m_dataPath.Src();
    source.fileName = m_view.GetDocument().GetPathName().stem().string();
    source.imageWidth = image.Width();
    source.imageHeight = image.Height();
    for (const LineText& t : HeaderLine(m_settings, rect, source, Measure(sheet)))
        m_job.DrawText(t.text, ToThousandthsX(sheet, t.x), ToThousandthsY(sheet, t.y), kTextPoints);
}

void CVEKViewPrint::PrintFooter(const PrinterMetrics& sheet, const PrintRect& rect, int page) {
    if (!m_settings.AnyFooter())
        return;
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const int textHeight =
        static_cast<int>(static_cast<long long>(print::TextHeight(kTextPoints)) * sheet.dpiY / 1000);
    const int maxPage = m_plan.currentPageMode ? m_nMaxPage : m_nMaxPage;
    const int shown = m_plan.currentPageMode ? m_view.m_nCurrentPage : page;
    for (const LineText& t :
         FooterLine(m_settings, rect, now, shown, maxPage, m_control.m_dataPath.UsptoPage(),
                    sheet.printableWidth, textHeight, Measure(sheet)))
        m_job.DrawText(t.text, ToThousandthsX(sheet, t.x), ToThousandthsY(sheet, t.y), kTextPoints);
}

void CVEKViewPrint::OnEndPrinting() {
    CPalometApp& app = ThePalometApp();
    if (!Alive())
        return;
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
    if (cancelled)
        m_frame.SetStatusText(kPrintAborted);
    if (m_bIncomplete)
        m_frame.SetStatusText(kPrintNotComplete);
    m_bPrinting = false;
    app.m_bBusy = false;
}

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
    app.ReadPrintPreferences();
}
