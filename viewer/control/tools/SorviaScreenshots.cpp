// Takes screenshots of sorvia-host showing a generated three-page document, and of each of the
// control's dialogs, as PNG files in OUTDIR. Run on a virtual screen (tools/screenshot-sorvia).
//
//   sorvia-screenshots OUTDIR
#include "SorviaHost.h"
#include "component/Component.h"
#include "desktop/Desktop.h"
#include "http/Session.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "testing/RecordingMessageSink.h"
#include "viewercontrol/ControlTexts.h"
#include "viewercontrol/TransferTexts.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewercontrolui/SaveDialogs.h"
#include "viewershared/CPalometApp.h"
#include "viewershared/CommandIds.h"

#include <spawn.h>
#include <sys/wait.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; the spawned command gets the same environment,
// including the display to use.
extern char** environ;

namespace {

std::filesystem::path g_out;

// Twenty rounds with 20 ms pauses give windows at least 400 ms to be laid out and painted before a
// picture is taken.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
}

// The window's place on the screen, cut from a picture of the whole screen.
void Shoot(wxWindow* window, const std::string& name) {
    Settle();
    const wxRect r = window->GetScreenRect();
    // The geometry is size, then position: a window of 800 by 600 at 10, 20 becomes
    // "800x600+10+20".
    const std::string crop = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                             std::to_string(r.x) + "+" + std::to_string(r.y);
    std::vector<std::string> argv = {"import", "-window", "root",
                                     "-crop",  crop,      (g_out / (name + ".png")).string()};
    // The pointers refer to the strings in argv, which must stay unchanged until the command has
    // been spawned. The list ends with a null pointer, as the call requires.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, args.data(), environ) == 0) {
        int status = 0;
        // Waiting keeps the window on the screen until the picture has been taken; ShootDialog
        // destroys it straight afterwards.
        waitpid(pid, &status, 0);
    }
    std::printf("%s %dx%d\n", name.c_str(), r.width, r.height);
}

void ShootScreen(const std::string& name) {
    std::vector<std::string> argv = {"import", "-window", "root", (g_out / (name + ".png")).string()};
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    Settle();
    if (posix_spawnp(&pid, "import", nullptr, nullptr, args.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

// Takes over a dialog made with new. It is shown without a modal loop, so the code carries on to
// the picture and then destroys it.
template <class Dialog> void ShootDialog(Dialog* dialog, const std::string& name) {
    dialog->Show();
    Shoot(dialog, name);
    dialog->Destroy();
}

// A letter page at 300 dpi with lines of text-like marks and a drawing box.
void WriteDocument(const std::filesystem::path& path) {
    for (int p = 0; p < 3; ++p) {
        raster::ImageDescriptor d;
        raster::allocimage(&d, 2550, 3300, 1);
        // The page starts white at 255, and the marks are filled with 0.
        raster::zeroimage(255, &d);
        // A fixed seed for each page, 7 to 9, makes the three pages differ while every run draws
        // the same document.
        std::uint32_t r = 7u + static_cast<unsigned>(p);
        // A linear congruential generator; unsigned overflow is well defined and simply wraps. The
        // lowest eight bits are dropped because they repeat after short periods in such a
        // generator.
        auto next = [&] { return r = r * 1103515245u + 12345u, (r >> 8) & 0xFFFF; };
        for (int line = 300; line < 1800; line += 50) {
            int x = 250;
            while (x < 2300) {
                const int w = 10 + static_cast<int>(next() % 18), h = 20 + static_cast<int>(next() % 14);
                raster::Fill(d.image, {x, line + 34 - h, x + w - 1, line + 33}, 0);
                // Marks are 4 dots apart, and about one in seven is followed by 20 more dots,
                // which looks like a space between words.
                x += w + 4 + ((next() % 7) == 0 ? 20 : 0);
            }
        }
        raster::Fill(d.image, {400, 2000, 2150, 2010}, 0);
        raster::Fill(d.image, {400, 2900, 2150, 2910}, 0);
        raster::Fill(d.image, {400, 2000, 410, 2910}, 0);
        raster::Fill(d.image, {2140, 2000, 2150, 2910}, 0);
        d.image.resolution = {300, 300, raster::ResolutionUnit::Inch};
        raster::savetifpage(path, &d, raster::kTiffG4, p);
    }
}

// The host showing a simulated twelve-page patent from the image server: its front page,
// then page 2 after Next.
void ShootPatent() {
    // The "NEW in this Version.." dialog a first patent brings is answered at once.
    struct Dismiss : wxModalDialogHook {
        // Any result other than wxID_NONE makes ShowModal return it without showing the dialog.
        int Enter(wxDialog*) override { return wxID_CANCEL; }
        void Exit(wxDialog*) override {}
    } dismiss;
    // Registered before the host opens the patent, since a modal dialog would otherwise stop the
    // run.
    dismiss.Register();
    officesim::Simulator sim;
    officesim::UsptoPages pages;
    {
        // The configuration is filled in under its lock, which is released at the end of this
        // block, before the simulator starts.
        auto lock = pages.Lock();
        officesim::UsptoDocument doc;
        doc.pages = 12;
        pages.config.documents["5146634"] = doc;
        pages.config.pagesDirectoryFirst = true;
    }
    pages.Register(sim);
    if (!sim.Start())
        return;
    std::vector<http::HostMapping> map;
    // Each host name the simulator serves is directed to its port on this machine, so the address
    // below is answered locally.
    for (const auto& host : sim.Hosts())
        map.push_back(http::HostMapping{host, 0, "127.0.0.1", sim.Port()});
    http::SetHostMap(map);
    const std::string address = std::string("http://") + officesim::kUsptoImageHost1 +
                                "/.DImg?Docid=US5146634&PageNum=1&IDKey=A1B2C3D4&ImgFormat=tif";
    auto* host = new HostFrame;
    if (!host->CreateControl(address)) {
        host->Destroy();
        return;
    }
    host->Open(address);
    host->Show();
    // If the window is of another class this is null; the pictures are then skipped, but the
    // closing steps below still run.
    auto* control = dynamic_cast<CActiveXDocControl*>(host->ControlWindow());
    auto waitFor = [&](const wxString& status) {
        // Waits for up to 500 rounds of 10 ms, at least 5 seconds, and then goes on with whatever
        // is shown.
        for (int i = 0; i < 500 && control && control->GetFrame()->GetStatusText() != status; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    };
    if (control) {
        waitFor("FRONT PAGE");
        Shoot(host, "sorvia-host-patent-front-page");
        wxCommandEvent next(wxEVT_MENU, viewer::WxId(viewer::ID_NEXT_PAGE));
        // Handled at once, as if the menu command had been chosen; the page itself may arrive
        // later, hence the wait that follows.
        control->GetFrame()->GetEventHandler()->ProcessEvent(next);
        waitFor("Page 2");
        ShootScreen("sorvia-host-patent-page-2-1366x768");
    }
    // The host is closed and given time to go before the server it reads from is stopped.
    host->Close(true);
    Settle();
    pages.ReleaseStalls();
    sim.Stop();
    dismiss.Unregister();
}

class ShotsApp : public wxApp {
public:
    // Takes the pictures in a fixed order: the generated document, the dialogs as children of that
    // host, then the patent. Returning false ends the program as a failed start, without calling
    // OnRun.
    bool OnInit() override {
        if (argc < 2)
            return false;
        g_out = desktopOut();
        wxInitAllImageHandlers();
        // Static because the global sink pointer is still set after this method returns. Recording
        // the messages keeps a message box from halting the run.
        static desktop::RecordingMessageSink messages;
        desktop::SetMessageSink(&messages);
        std::filesystem::create_directories(g_out);
        component::RegisterLibrary(SORVIAXF_LIBRARY);
        const auto doc = g_out / "US1234567-drw.tif";
        // A document left by an earlier run is removed, so the pages are written to a new file.
        std::filesystem::remove(doc);
        WriteDocument(doc);

        auto* host = new HostFrame;
        if (!host->CreateControl())
            return false;
        host->Open(doc.string());
        host->Show();
        Shoot(host, "sorvia-host");
        ShootScreen("sorvia-host-1366x768");
        // Fills the display area left free by panels and docks.
        host->SetSize(wxGetClientDisplayRect());
        ShootScreen("sorvia-host-full-screen-1366x768");

        viewer::ImageInformation info;
        info.format = "TIFF, CCITT, group 4.";
        info.compression = "CCITT Group 4";
        // The sample figures agree with the generated pages: 2550 bits need 319 bytes, padded to
        // 320 per row, and 320 * 3300 rows is 1056000 bytes in memory.
        info.width = 2550, info.height = 3300, info.uniqueColours = 2, info.bitsPerPixel = 1;
        info.sizeOnDisk = 123456, info.sizeInMemory = 1056000, info.xResolution = 300, info.yResolution = 300;
        info.page = 1, info.pageCount = 3;
        ShootDialog(new CAboutDlg(host, "8.0"), "dialog-283-about");
        ShootDialog(new CToolbarHelpDlg(host, viewer::ToolbarFlags::All(true)),
                    "dialog-513-customize-toolbar");
        ShootDialog(new CFileInfoDlg(host, info), "dialog-269-file-information");
        CGoToPageDlg::Sections sections;
        sections.uspto = sections.drawings = sections.claims = true;
        sections.first[0] = 1, sections.first[1] = 2, sections.first[3] = 9;
        ShootDialog(new CGoToPageDlg(host, 2, sections), "dialog-294-go-to");
        ShootDialog(new CHitCountDlg(host, 57), "dialog-296-hit-count");
        ShootDialog(new CNewFeaturesDlg(host), "dialog-281-new-features");
        viewer::ViewRuns runs;
        runs.currentPage = 3;
        // The texts come from the report builder for a transfer at page 3, so the picture shows
        // the wording it produces.
        const viewer::TransferReport aborted = viewer::AbortReport(runs);
        ShootDialog(new CAbortInfoDlg(host, aborted.pageLine, aborted.heading, aborted.shortLine,
                                      aborted.reason, aborted.explanation),
                    "dialog-279-transfer-report");
        ShootDialog(new CDisplaySettingsDlg(host, 6, 1, false), "dialog-263-display-settings");
        ShootDialog(new CPalometPropPage(host), "dialog-100-general");
        {
            viewer::SaveOptionsContext patent;
            patent.patentDocument = true;
            patent.pageCount = 12;
            patent.currentPage = 3;
            patent.sectionsLocated = true;
            patent.present = {true, true, true, true};
            // The four sections add up to the page count: 1 + 5 + 4 + 2 is 12.
            patent.sectionPages = {1, 5, 4, 2};
            viewer::SaveOptionsValues values;
            values.folder = CPalometApp::DefaultSaveDir();
            // This model alone gets the section choices; the two later pictures each build a fresh
            // one from the same context and values.
            viewer::SaveOptionsModel asked(patent, values);
            asked.ChooseRange(viewer::kSaveSections);
            asked.ChooseSection(1, true);
            ShootDialog(new CSaveOptionsDlg(host, ThePalometApp(), asked),
                        "dialog-270-save-options-sections");
            ShootDialog(new CSaveOptionsDlg(host, ThePalometApp(), viewer::SaveOptionsModel(patent, values)),
                        "dialog-270-save-options");
            // Changed only after the first two pictures, so settings mode appears in the third
            // alone.
            patent.settingsMode = true;
            ShootDialog(new CSaveOptionsDlg(host, ThePalometApp(), viewer::SaveOptionsModel(patent, values)),
                        "dialog-270-save-options-settings");
            ShootDialog(new CSaveFormatDlg(host, 1), "dialog-514-save-format");
        }
        // Whole-screen pictures follow, and a host left open could appear in them.
        host->Close(true);
        Settle();
        ShootPatent();
        return true;
    }
    // Every picture is taken in OnInit; there is no main loop to run, and a good run exits 0.
    int OnRun() override { return 0; }

private:
    std::filesystem::path desktopOut() const {
        // A relative folder is resolved once against the starting directory, so the paths built
        // from it stay valid whatever the current directory becomes.
        return std::filesystem::absolute(std::string(argv[1].utf8_string()));
    }
};

} // namespace

wxIMPLEMENT_APP(ShotsApp);
