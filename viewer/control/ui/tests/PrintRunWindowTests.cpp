// The control's print runs sent to the test print queue (tools/start-print-queue): a local
// document (pages, order, orientation, natural size, header and footer texts, print direct,
// Cancel) and a 12-page patent of the simulated image server (all pages, a range, the current
// page, a section, print plus save, a page that fails). Needs a display (xvfb-run); every test
// has a time limit.
#include "desktop/Desktop.h"
#include "http/Session.h"
#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"
#include "print/Printing.h"
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "raster/ViewerFile.h"
#include "settings/SettingsStore.h"
#include "testing/HangGuard.h"
#include "testing/PrintQueue.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RunCommand.h"
#include "testing/TempFolder.h"
#include "viewercontrol/ViewCommands.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/CVEKViewPrint.h"
#include "viewercontrolui/PrintDialogs.h"
#include "viewershared/CPalometApp.h"
#include "viewershared/CommandIds.h"
#include "viewersharedui/CBitmapProgressCtrl.h"
#include "viewersharedui/PrintSetup.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::kTestQueue;

// A page of `width` x `height` white pixels at `dpi` with a black bar across its top; pages are
// told apart by their widths.
void WritePages(const fs::path& path, const std::vector<std::pair<int, int>>& sizes, double dpi) {
    int index = 0;
    for (auto [w, h] : sizes) {
        raster::ImageDescriptor d;
        ASSERT_EQ(raster::allocimage(&d, w, h, 1), 0);
        raster::zeroimage(255, &d);
        raster::Fill(d.image, {10, 10, w - 11, 40}, 0);
        d.image.resolution = {dpi, dpi, raster::ResolutionUnit::Inch};
        ASSERT_EQ(raster::savetifpage(path, &d, raster::kTiffG4, index++), 0);
    }
}

void SetPreference(const char* name, const char* value) {
    settings::Key key;
    ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key),
              settings::Status::Ok);
    ASSERT_EQ(key.SetString(name, value), settings::Status::Ok);
}

class PrintRun : public testing::Test {
protected:
    void SetUp() override {
        if (!print::FindPrinter(kTestQueue))
            GTEST_SKIP() << "no test print queue (tools/start-print-queue)";
        std::string pattern = (std::filesystem::temp_directory_path() / "sorvia-print-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        ASSERT_EQ(RegisterSorviaPreferences(), 1);
        desktop::SetMessageSink(&m_messages);
        ThePrinterChoice().printer = kTestQueue;
        ThePrinterChoice().paper.reset();
        ThePalometApp().m_bBusy = false;
        m_frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(800, 700));
        m_frame->Show();
    }
    void TearDown() override {
        CVEKViewPrint::DialogHook() = nullptr;
        CVEKViewPrint::PageHook() = nullptr;
        m_control.reset();
        if (m_frame)
            m_frame->Destroy();
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);
        desktop::SetMessageSink(nullptr);
        std::error_code ec;
        if (!m_dir.empty())
            fs::remove_all(m_dir, ec);
    }

    // Opens the document in a control inside the test frame.
    CVEKView* Open(const fs::path& document) {
        m_control = std::make_unique<CPalometCtrl>();
        m_control->OnCreate(m_frame);
        m_control->SetSrc(document.string());
        m_control->CompleteTransfer();
        return m_control->GetFrame()->GetActiveView();
    }

    // Prints and returns the queued PDF of the job (empty when none was sent).
    fs::path Print(CVEKView* view) {
        CVEKViewPrint run(*view, *m_control, *m_control->GetFrame());
        const int id = run.Run();
        if (id <= 0 || !testsupport::WaitForCompletedJob(kTestQueue, id))
            return {};
        m_outputs.push_back(testsupport::QueuedPdf(id));
        return m_outputs.back();
    }

    // Chooses the range in the print dialog, as the user would, and presses PRINT.
    static void ChooseInDialog(int id, int from = 1, int to = 1) {
        CVEKViewPrint::DialogHook() = [=](CVEKCustomPrintDlg& dialog) {
            dialog.Choose(id);
            if (id == CVEKCustomPrintDlg::kPagesId) {
                dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(1152))->SetValue(from);
                dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(1153))->SetValue(to);
            }
            return dialog.PrintEnabled() ? wxID_OK : wxID_CANCEL;
        };
    }

    static std::vector<int> Widths(const fs::path& pdf) {
        std::vector<int> widths;
        for (const testsupport::ListedImage& im : testsupport::PdfImages(pdf))
            widths.push_back(im.width);
        return widths;
    }

    fs::path m_dir;
    std::vector<fs::path> m_outputs;
    desktop::RecordingMessageSink m_messages;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<CPalometCtrl> m_control;

public:
    ~PrintRun() override {
        std::error_code ec;
        for (const fs::path& p : m_outputs)
            fs::remove(p, ec);
    }
};

TEST_F(PrintRun, PrintDirectPrintsEveryPageWithoutTheDialog) {
    const fs::path doc = m_dir / "three-pages.tif";
    WritePages(doc, {{1000, 1400}, {1010, 1400}, {1020, 1400}}, 200);
    SetPreference("PRINT_Direct", "Yes");
    CVEKViewPrint::DialogHook() = [](CVEKCustomPrintDlg&) {
        ADD_FAILURE() << "the print dialog was shown";
        return wxID_CANCEL;
    };
    CVEKView* view = Open(doc);
    view->ShowPage(2);
    const fs::path pdf = Print(view);
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 3);
    EXPECT_EQ(Widths(pdf), (std::vector<int>{1000, 1010, 1020}));
    // Image DPI: every page at its own size, 200 pixels per inch on paper.
    for (const testsupport::ListedImage& im : testsupport::PdfImages(pdf))
        EXPECT_EQ(im.xppi, 200);
    // Afterwards the view shows page 1 again.
    EXPECT_EQ(view->m_nCurrentPage, 1);
    EXPECT_EQ(m_control->GetFrame()->GetStatusText(), "Page 1 of 3 ");
    EXPECT_FALSE(ThePalometApp().m_bBusy);
}

TEST_F(PrintRun, RangesFromTheDialogPrintInOrder) {
    const fs::path doc = m_dir / "twelve-pages.tif";
    std::vector<std::pair<int, int>> sizes;
    for (int p = 1; p <= 12; ++p)
        sizes.push_back({1000 + 10 * p, 1300});
    WritePages(doc, sizes, 200);
    CVEKView* view = Open(doc);

    ChooseInDialog(CVEKCustomPrintDlg::kAllId);
    std::vector<int> all;
    for (int p = 1; p <= 12; ++p)
        all.push_back(1000 + 10 * p);
    EXPECT_EQ(Widths(Print(view)), all);

    ChooseInDialog(CVEKCustomPrintDlg::kPagesId, 4, 6);
    EXPECT_EQ(Widths(Print(view)), (std::vector<int>{1040, 1050, 1060}));

    view->ShowPage(7);
    ChooseInDialog(CVEKCustomPrintDlg::kCurrentPageId);
    EXPECT_EQ(Widths(Print(view)), (std::vector<int>{1070}));
    EXPECT_EQ(view->m_nCurrentPage, 7); // the current page stays
    EXPECT_EQ(m_control->GetFrame()->GetStatusText(), "Page 7 of 12 ");

    // Cancel in the print dialog prints nothing and leaves the control idle.
    CVEKViewPrint::DialogHook() = [](CVEKCustomPrintDlg&) { return wxID_CANCEL; };
    EXPECT_TRUE(Print(view).empty());
    EXPECT_FALSE(ThePalometApp().m_bBusy);
}

TEST_F(PrintRun, WidePagesTurnOnlyWithLandscapeMode) {
    const fs::path doc = m_dir / "wide.tif";
    WritePages(doc, {{1400, 1000}, {1000, 1400}}, 200);
    SetPreference("PRINT_Direct", "Yes");
    CVEKView* view = Open(doc);
    const std::string turned = testsupport::RunCommand("pdfinfo -f 1 -l 2 '" + Print(view).string() + "'");
    EXPECT_NE(turned.find("Page    1 size:  792 x 612"), std::string::npos) << turned;
    EXPECT_NE(turned.find("Page    2 size:  612 x 792"), std::string::npos) << turned;
    SetPreference("Mode_Landscape", "No");
    const std::string upright = testsupport::RunCommand("pdfinfo -f 1 -l 2 '" + Print(view).string() + "'");
    EXPECT_NE(upright.find("Page    1 size:  612 x 792"), std::string::npos) << upright;
}

TEST_F(PrintRun, HeaderAndFooterTextsArePrinted) {
    const fs::path doc = m_dir / "US1234567-drw.tif";
    WritePages(doc, {{1000, 1400}, {1000, 1400}, {1000, 1400}}, 200);
    SetPreference("PRINT_Direct", "Yes");
    SetPreference("H_FileName", "Yes");
    SetPreference("H_ImageInfo", "Yes");
    SetPreference("F_PageNum", "Yes");
    SetPreference("F_Date", "Yes");
    CVEKView* view = Open(doc);
    const fs::path pdf = Print(view);
    ASSERT_FALSE(pdf.empty());
    const std::string text = testsupport::RunCommand("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("US1234567-drw"), std::string::npos) << text;
    EXPECT_NE(text.find("( 1000 x 1400 )"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 3 of 3"), std::string::npos) << text;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const std::string date = std::to_string(utc.tm_mon + 1) + "/" + std::to_string(utc.tm_mday) + "/" +
                             std::to_string(utc.tm_year + 1900);
    EXPECT_NE(text.find(date), std::string::npos) << text;

    // With the address on, the file name gives way to it.
    SetPreference("H_URLName", "Yes");
    const std::string withAddress =
        testsupport::RunCommand("pdftotext -layout '" + Print(view).string() + "' -");
    EXPECT_NE(withAddress.find(doc.string()), std::string::npos) << withAddress;
    EXPECT_EQ(withAddress.find("    US1234567-drw "), std::string::npos) << withAddress;
}

TEST_F(PrintRun, CancelInTheProgressDialogSendsNothing) {
    const fs::path doc = m_dir / "cancelled-run.tif";
    WritePages(doc, {{1000, 1400}, {1000, 1400}, {1000, 1400}}, 200);
    SetPreference("PRINT_Direct", "Yes");
    int pages = 0;
    std::string line;
    CVEKViewPrint::PageHook() = [&](CPrintProgressDlg& dialog, int) {
        ++pages;
        line = std::string(dialog.PageLine().utf8_string());
        EXPECT_EQ(dialog.TotalLine(), "Total Pages: 3");
        EXPECT_TRUE(dialog.Progress()->HasBitmap());
        dialog.OnCancel();
    };
    CVEKView* view = Open(doc);
    EXPECT_TRUE(Print(view).empty());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(line, "Page 1 of 3");
    EXPECT_EQ(testsupport::JobsTitled("cancelled-run.tif"), 0);
    EXPECT_EQ(m_control->GetFrame()->GetStatusText(), "Print Aborted...");
    EXPECT_FALSE(ThePalometApp().m_bBusy);
}

// Answers every modal dialog (the data path's reports) with OK, keeping its title.
class AnswerDialogs : public wxModalDialogHook {
public:
    std::vector<wxString> seen;
    std::vector<wxString> headings; // of the report dialogs

protected:
    int Enter(wxDialog* dialog) override {
        seen.push_back(dialog->GetTitle());
        if (auto* heading = dialog->FindWindow(1088))
            headings.push_back(static_cast<wxStaticText*>(heading)->GetLabel());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// A patent of the simulated image server, shown as the browser shows it: the control gets its
// first page's address and fetches the rest itself.
class PatentPrintRun : public PrintRun {
protected:
    static constexpr const char* kNumber = "5146634";

    void SetUp() override {
        PrintRun::SetUp();
        if (IsSkipped())
            return;
        {
            auto lock = m_pages.Lock();
            officesim::UsptoDocument doc;
            doc.pages = 12;
            doc.sections = {{"Front Page", 1}, {"Drawings", 2}, {"Specifications", 6}, {"Claims", 10}};
            m_pages.config.documents[kNumber] = doc;
        }
        m_pages.Register(m_sim);
        ASSERT_TRUE(m_sim.Start());
        std::vector<http::HostMapping> map;
        for (const auto& host : m_sim.Hosts())
            map.push_back(http::HostMapping{host, 0, "127.0.0.1", m_sim.Port()});
        http::SetHostMap(map);
        m_answers.Register();
        SetPreference("SAVE_Dir", (m_dir / "saved").string().c_str());
        SetPreference("SAVE_Format", "1"); // TIFF only
    }
    void TearDown() override {
        m_answers.Unregister();
        m_pages.ReleaseStalls();
        m_sim.ReleaseStalls();
        PrintRun::TearDown();
        m_sim.Stop();
        http::SetHostMap({});
    }

    template <typename Pred> static bool WaitFor(Pred pred) {
        const testsupport::HangGuard guard;
        while (!pred()) {
            if (guard.Expired())
                return false;
            wxTheApp->Yield(true);
            wxMilliSleep(2);
        }
        return true;
    }
    bool Idle() const { return !m_control->m_dataPath.Running() && m_control->m_dataPath.Complete(); }

    // Shows page 1 of the patent and waits until its index was read.
    CVEKView* OpenPatent() {
        m_control = std::make_unique<CPalometCtrl>();
        m_control->OnCreate(m_frame);
        m_control->SetSrc(std::string("http://") + officesim::kUsptoImageHost1 + "/.DImg?Docid=US" + kNumber +
                          "&PageNum=1&IDKey=A1B2C3D4&ImgFormat=tif");
        CVEKView* view = m_control->GetFrame()->GetActiveView();
        EXPECT_TRUE(WaitFor([&] { return view->IsUsptoDocument() && Idle(); }));
        return view;
    }
    // Pages to a page with the view's own paging and waits for it.
    void ShowPage(CVEKView* view, int page) {
        view->ShowUsptoPage(page);
        EXPECT_TRUE(WaitFor([&] { return Idle(); }));
    }

    // Which pages of the patent the PDF holds, in order: each printed image is compared, pixel
    // for pixel, with the server's labelled pages; 0 for an image that is none of them.
    std::vector<int> PrintedPages(const fs::path& pdf) {
        std::vector<int> pages;
        if (pdf.empty())
            return pages;
        const fs::path prefix = m_dir / "printed";
        testsupport::RunCommand("pdfimages -png '" + pdf.string() + "' '" + prefix.string() + "'");
        for (int i = 0;; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "-%03d.png", i);
            const fs::path png = prefix.string() + name;
            if (!fs::exists(png))
                break;
            raster::ViewerDocument file;
            raster::Image printed;
            int which = 0;
            if (file.Open(png) == raster::kOk && file.LoadPage(0, printed) == raster::kOk) {
                const std::string ink = Ink(printed);
                for (int p = 1; p <= 12 && !which; ++p)
                    which = ink == PageInk(p) ? p : 0;
            }
            pages.push_back(which);
            fs::remove(png);
        }
        return pages;
    }
    // The server's page `p` as the view and the printer get it.
    const raster::Image& Page(int p) {
        raster::Image& page = m_expected[p];
        if (page.Empty()) {
            const std::string tiff =
                officesim::MakeLabelledG4Tiff("US" + std::string(kNumber) + " P" + std::to_string(p));
            raster::Decode(raster::FileFormat::Tiff,
                           {reinterpret_cast<const std::uint8_t*>(tiff.data()), tiff.size()}, 0, page);
        }
        return page;
    }
    const std::string& PageInk(int p) {
        std::string& ink = m_expectedInk[p];
        if (ink.empty())
            ink = Ink(Page(p));
        return ink;
    }
    // The size and which pixels are dark, whatever the depth the image came in.
    static std::string Ink(const raster::Image& im) {
        raster::Image g;
        g.Allocate(im.Width(), im.Height(), 8);
        if (im.Bits() == 1)
            raster::To8Bit(im, im.Whole(), g, g.Whole());
        else
            raster::ToGrey(im, im.Whole(), g, g.Whole());
        std::string ink = std::to_string(im.Width()) + "x" + std::to_string(im.Height()) + ":";
        ink.reserve(ink.size() + static_cast<std::size_t>(g.Width()) * static_cast<std::size_t>(g.Height()));
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x)
                ink.push_back(g.Row(y)[x] < 128 ? '1' : '0');
        return ink;
    }
    bool SameInk(const raster::Image& a, int page) { return Ink(a) == PageInk(page); }
    static std::vector<int> Range(int first, int last) {
        std::vector<int> pages;
        for (int p = first; p <= last; ++p)
            pages.push_back(p);
        return pages;
    }

    officesim::UsptoPages m_pages;
    officesim::Simulator m_sim;
    AnswerDialogs m_answers;
    std::map<int, raster::Image> m_expected;
    std::map<int, std::string> m_expectedInk;
};

TEST_F(PatentPrintRun, PrintDirectPrintsEveryPageInOrderAndSavesThePatent) {
    SetPreference("PRINT_Direct", "Yes");
    SetPreference("PRINT_SAVE", "Yes");
    CVEKViewPrint::DialogHook() = [](CVEKCustomPrintDlg&) {
        ADD_FAILURE() << "the print dialog was shown";
        return wxID_CANCEL;
    };
    CVEKView* view = OpenPatent();
    ShowPage(view, 3);
    const fs::path pdf = Print(view);
    EXPECT_EQ(PrintedPages(pdf), Range(1, 12));
    // Print plus save: the patent beside, every page in order.
    raster::ViewerDocument saved;
    ASSERT_EQ(saved.Open(m_dir / "saved" / kNumber / (std::string(kNumber) + ".tif")), raster::kOk);
    EXPECT_EQ(saved.PageCount(), 12);
    // The page the user was looking at is shown again, and the run ends on it.
    EXPECT_EQ(view->UsptoRuns().currentPage, 3);
    EXPECT_FALSE(view->UsptoRuns().printing);
    EXPECT_TRUE(SameInk(view->GetImageWindow()->GetImage(), 3));
    EXPECT_EQ(m_control->GetFrame()->GetStatusText(), "P-3-Print&Save Done ");
    EXPECT_FALSE(ThePalometApp().m_bBusy);
}

TEST_F(PatentPrintRun, TheDialogsRangesPrintTheirPages) {
    CVEKView* view = OpenPatent();
    ShowPage(view, 8);
    struct Case {
        const char* name;
        int id, from, to;
        std::vector<int> pages;
    } cases[] = {
        {"pages 4-6", CVEKCustomPrintDlg::kPagesId, 4, 6, Range(4, 6)},
        {"current page", CVEKCustomPrintDlg::kCurrentPageId, 1, 1, {8}},
        {"drawings", CVEKCustomPrintDlg::kDrawingsId, 1, 1, Range(2, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.id == CVEKCustomPrintDlg::kDrawingsId) {
            CVEKViewPrint::DialogHook() = [](CVEKCustomPrintDlg& dialog) {
                dialog.Choose(CVEKCustomPrintDlg::kSectionsId);
                dialog.Choose(CVEKCustomPrintDlg::kDrawingsId);
                return dialog.PrintEnabled() ? wxID_OK : wxID_CANCEL;
            };
        } else {
            ChooseInDialog(c.id, c.from, c.to);
        }
        EXPECT_EQ(PrintedPages(Print(view)), c.pages);
        EXPECT_EQ(view->UsptoRuns().currentPage, 8);
        EXPECT_EQ(m_control->GetFrame()->GetStatusText(), "P-8-Print Done ");
    }
}

TEST_F(PatentPrintRun, APageThatFailsEndsTheRunWithoutPrintingAnotherPageInItsPlace) {
    {
        auto lock = m_pages.Lock();
        m_pages.config.documents[kNumber].pageFaults[7] = "cut";
    }
    SetPreference("PRINT_Direct", "Yes");
    SetPreference("PRINT_SAVE", "Yes");
    CVEKView* view = OpenPatent();
    EXPECT_EQ(PrintedPages(Print(view)), Range(1, 6));
    EXPECT_FALSE(m_answers.seen.empty()) << "the failure is reported";
    EXPECT_EQ(m_control->GetFrame()->GetStatusText(), viewer::kPrintNotComplete);
    // No merged file claims to be the whole patent.
    EXPECT_FALSE(fs::exists(m_dir / "saved" / kNumber / (std::string(kNumber) + ".tif")));
    EXPECT_TRUE(SameInk(view->GetImageWindow()->GetImage(), 1));
}

TEST_F(PatentPrintRun, ASectionThatCannotBeFoundPrintsNothing) {
    {
        auto lock = m_pages.Lock();
        m_pages.config.documents[kNumber].sectionFaults[2] = "nopagenum"; // Drawings
    }
    CVEKView* view = OpenPatent();
    CVEKViewPrint::DialogHook() = [](CVEKCustomPrintDlg& dialog) {
        dialog.Choose(CVEKCustomPrintDlg::kSectionsId);
        dialog.Choose(CVEKCustomPrintDlg::kDrawingsId);
        return wxID_OK;
    };
    EXPECT_TRUE(Print(view).empty());
    ASSERT_FALSE(m_messages.shown.empty());
    EXPECT_EQ(m_messages.shown.back().text, "Requested Section not found to Print. Please try again");
    EXPECT_FALSE(view->UsptoRuns().printing);
    EXPECT_FALSE(ThePalometApp().m_bBusy);
}

TEST_F(PatentPrintRun, CancelInTheProgressDialogCompletesNoJob) {
    SetPreference("PRINT_Direct", "Yes");
    CVEKView* view = OpenPatent();
    int pages = 0;
    std::string line;
    CVEKViewPrint::PageHook() = [&](CPrintProgressDlg& dialog, int) {
        if (++pages == 2) {
            line = std::string(dialog.PageLine().utf8_string());
            dialog.OnCancel();
        }
    };
    EXPECT_TRUE(Print(view).empty());
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(line, "Page 2  ");
    EXPECT_EQ(m_control->GetFrame()->GetStatusText(), "Print Aborted...");
    EXPECT_FALSE(view->UsptoRuns().printing);
}

// The toolbar's Abort while a page of the run is held by the server: the printing-aborted report,
// the run stops there, and the pages printed before it are sent as one job.
TEST_F(PatentPrintRun, ToolbarAbortStopsTheRunAndSendsThePrintedPages) {
    {
        auto lock = m_pages.Lock();
        m_pages.config.documents[kNumber].pageFaults[4] = "stall";
        // Far longer than Abort could honestly take: the page is still held when the run ends,
        // unless the run waited for it.
        m_pages.config.stallLimit = testsupport::kHangLimit;
    }
    SetPreference("PRINT_Direct", "Yes");
    CVEKView* view = OpenPatent();
    bool abortEnabled = false;
    wxTimer presser;
    presser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto lock = m_pages.Lock();
        const bool pageFourAsked = std::any_of(
            m_pages.requests.begin(), m_pages.requests.end(), [](const officesim::UsptoRequest& r) {
                const auto it = r.params.find("PageNum");
                return r.path == "/.DImg" && it != r.params.end() && it->second == "4";
            });
        lock.unlock();
        if (!pageFourAsked || m_pages.HeldCount() == 0 || !m_control->m_dataPath.Running())
            return;
        presser.Stop();
        abortEnabled = viewer::IsCommandEnabled(viewer::ID_ABORT, view->CommandState());
        wxCommandEvent press(wxEVT_MENU, viewer::WxId(viewer::ID_ABORT));
        m_control->GetFrame()->GetEventHandler()->ProcessEvent(press);
    });
    presser.Start(10);
    const fs::path pdf = Print(view);
    presser.Stop();
    EXPECT_EQ(m_pages.HeldCount(), 1) << "the run waited for the held page instead of ending at Abort";
    EXPECT_TRUE(abortEnabled);
    EXPECT_EQ(PrintedPages(pdf), Range(1, 3));
    EXPECT_EQ(m_answers.headings, (std::vector<wxString>{"PRINTING ABORTED"}));
    EXPECT_FALSE(view->UsptoRuns().printing);
    EXPECT_FALSE(ThePalometApp().m_bBusy);
    EXPECT_TRUE(SameInk(view->GetImageWindow()->GetImage(), 1)) << "the page the user was looking at";
    // The abort's text stays: the run neither failed nor finished.
    EXPECT_EQ(m_control->GetFrame()->GetStatusText(), "Aborted");
}

// Whether the window shows a section as chosen, whatever kind of button it is.
bool ShownChosen(wxWindow* window) {
    if (auto* radio = dynamic_cast<wxRadioButton*>(window))
        return radio->GetValue();
    if (auto* toggle = dynamic_cast<wxToggleButton*>(window))
        return toggle->GetValue();
    ADD_FAILURE() << "a section is neither a radio nor a toggle button";
    return false;
}

TEST(PrintDialog, SectionsShowNoneChosenUntilOneIsAndPrintWaitsForIt) {
    using Dlg = CVEKCustomPrintDlg;
    Dlg::Options options;
    options.sectionsOffered = true;
    options.maxPage = 12;
    Dlg dialog(nullptr, options);
    dialog.Show();
    const int sections[] = {Dlg::kFrontPageId, Dlg::kDrawingsId, Dlg::kSpecificationsId, Dlg::kClaimsId};
    auto chosen = [&] {
        std::vector<int> on;
        for (int id : sections)
            if (ShownChosen(dialog.Control(id)))
                on.push_back(id);
        return on;
    };
    auto printEnabled = [&] { return dialog.FindWindow(wxID_OK)->IsEnabled(); };
    EXPECT_EQ(chosen(), std::vector<int>{});

    const struct {
        int click;
        std::vector<int> shown;
        bool print;
    } steps[] = {
        {Dlg::kSectionsId, {}, false},
        {Dlg::kDrawingsId, {Dlg::kDrawingsId}, true},
        {Dlg::kClaimsId, {Dlg::kClaimsId}, true},
        {Dlg::kAllId, {}, true},
        // Back to sections: the earlier choice is gone from the screen as from the dialog's state.
        {Dlg::kSectionsId, {}, false},
        {Dlg::kFrontPageId, {Dlg::kFrontPageId}, true},
    };
    for (const auto& step : steps) {
        dialog.Choose(step.click);
        EXPECT_EQ(chosen(), step.shown) << "after " << step.click;
        EXPECT_EQ(printEnabled(), step.print) << "after " << step.click;
        EXPECT_EQ(dialog.PrintEnabled(), step.print);
    }
    // A click on the chosen section, as the toolkit sends it, leaves it chosen.
    auto* front = dialog.Control(Dlg::kFrontPageId);
    if (auto* toggle = dynamic_cast<wxToggleButton*>(front)) {
        toggle->SetValue(false);
        wxCommandEvent click(wxEVT_TOGGLEBUTTON, Dlg::kFrontPageId);
        click.SetEventObject(toggle);
        toggle->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(chosen(), std::vector<int>{Dlg::kFrontPageId});
    EXPECT_EQ(dialog.Section(), 0);
    EXPECT_TRUE(printEnabled());
}

// A page of an application file on the PAIR site prints as the one page shown, with its
// number in the footer; print plus save writes it to the application's folder as its own file.
// Nothing is fetched for the run. A page whose address gives no page or no application number
// prints without being saved: it has no name of its own to be saved under.
TEST_F(PatentPrintRun, APairPagePrintsAsTheShownPageAndPrintPlusSaveSavesIt) {
    const std::string app = "10123456";
    {
        auto lock = m_pages.Lock();
        m_pages.config.pairApplications[app] = officesim::PairApplication{3, "placeholder"};
    }
    SetPreference("PRINT_Direct", "Yes");
    SetPreference("PRINT_SAVE", "Yes");
    SetPreference("SAVE_Style", "0"); // merged files: a PAIR page is still its own file
    m_control = std::make_unique<CPalometCtrl>();
    m_control->OnCreate(m_frame);
    m_control->SetSrc(officesim::UsptoPages::PairPageAddress(app, 1));
    CVEKView* view = m_control->GetFrame()->GetActiveView();
    ASSERT_TRUE(WaitFor([&] { return Idle() && view->IsPairPage() && view->UsptoRuns().currentPage == 2; }));
    const auto requests = [&] {
        auto lock = m_pages.Lock();
        return m_pages.requests.size();
    };
    const std::size_t before = requests();
    const fs::path pdf = Print(view);
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(testsupport::PdfImages(pdf).size(), 1u);
    EXPECT_EQ(requests(), before) << "nothing fetched for the run";
    const fs::path saved = m_dir / "saved" / app / (app + "-2.tif");
    const std::string bytes = testsupport::ReadFile(saved);
    EXPECT_EQ(officesim::CountTiffPages(bytes), 1u);
    EXPECT_EQ(officesim::ReadTiffLabel(bytes), app + " P2");
    EXPECT_FALSE(fs::exists(m_dir / "saved" / app / (app + ".tif")));
    EXPECT_FALSE(ThePalometApp().m_bBusy);

    fs::remove_all(m_dir / "saved");
    const std::string host = std::string("http://") + officesim::kUsptoPairHost + officesim::kUsptoPairPath;
    for (const std::string& unnamed : {
             // No "pageno%3D" ("%3d" is no marker): the page would count as page 1.
             host + "?AppId=" + app + "&request=docid%3D" + app + "%26pageno%3d2%26type%3Dtif",
             // No "AppId=": the file would have no application number.
             host + "?%41ppId=" + app + "&request=docid%3D" + app + "%26pageno%3D2%26type%3Dtif",
         }) {
        SCOPED_TRACE(unnamed);
        m_control->SetSrc(unnamed);
        view = m_control->GetFrame()->GetActiveView();
        ASSERT_TRUE(WaitFor([&] { return Idle() && view->IsPairPage(); }));
        const fs::path unsaved = Print(view);
        ASSERT_FALSE(unsaved.empty());
        EXPECT_EQ(testsupport::PdfImages(unsaved).size(), 1u);
        EXPECT_FALSE(fs::exists(m_dir / "saved"));
        EXPECT_FALSE(ThePalometApp().m_bBusy);
    }
}

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    // A failed wx check is written out instead of stopping at a dialog no one can answer.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
            std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                         func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
        });
    wxTheApp->CallOnInit();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
