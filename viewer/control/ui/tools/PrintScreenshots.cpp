// Takes screenshots of the print dialogs as PNG files in OUTDIR: the print dialog, the progress
// dialog with its tile and the Print Options previews (default, Specify Size, landscape), each cut
// from the screen and once as the whole screen. Run on a virtual screen:
//
//   xvfb-run -s "-screen 0 1366x768x24" sorvia-print-screenshots OUTDIR
#include "raster/Operations.h"
#include "testing/WindowShot.h"
#include "viewercontrolui/PrintDialogs.h"
#include "viewersharedui/CPrintOptionsDlg.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/image.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::filesystem::path g_out;

void Shoot(wxWindow* window, const std::string& name) {
    testsupport::ShootWindow(window, g_out, name);
}

// A drawing-like page: a frame and some strokes on white.
raster::Image Page(int w, int h) {
    raster::Image image;
    image.Allocate(w, h, 1);
    raster::Fill(image, image.Whole(), 255);
    raster::Fill(image, {w / 10, h / 10, w - w / 10, h / 10 + 12}, 0);
    raster::Fill(image, {w / 10, h - h / 10 - 12, w - w / 10, h - h / 10}, 0);
    raster::Fill(image, {w / 10, h / 10, w / 10 + 12, h - h / 10}, 0);
    raster::Fill(image, {w - w / 10 - 12, h / 10, w - w / 10, h - h / 10}, 0);
    for (int y = h / 5; y < h - h / 5; y += 60)
        raster::Fill(image, {w / 5, y, w - w / 5, y + 20}, 0);
    image.resolution = {300, 300, raster::ResolutionUnit::Inch};
    return image;
}

class ShotsApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) {
            std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0].utf8_string().c_str());
            return false;
        }
        g_out = std::filesystem::absolute(std::string(argv[1].utf8_string()));
        std::filesystem::create_directories(g_out);
        wxInitAllImageHandlers();

        CVEKCustomPrintDlg::Options options;
        options.maxPage = 12;
        options.currentPage = 3;
        options.sectionsOffered = true;
        options.printSave = true;
        auto* print = new CVEKCustomPrintDlg(nullptr, options);
        print->Show();
        Shoot(print, "dialog-130-print");
        print->Choose(CVEKCustomPrintDlg::kSectionsId);
        print->Choose(CVEKCustomPrintDlg::kDrawingsId);
        Shoot(print, "dialog-130-print-sections");
        print->Destroy();

        auto* progress = new CPrintProgressDlg(nullptr, "Sorvia", "PRINT ONLY", "SuiteTestPdf");
        progress->SetRange(0, 12);
        progress->SetPos(5);
        progress->SetPageLine("Page 5 of 12");
        progress->SetTotalLine("Total Pages: 12");
        progress->SetPercent("41%");
        progress->Show();
        Shoot(progress, "dialog-266-print-progress");
        progress->Destroy();

        const auto letter = [] {
            return std::optional<viewer::PrinterMetrics>(
                viewer::PrinterMetrics::ForSheet(8.5, 11, 0.25, 0.25, 0.25, 0.25));
        };
        CPrintOptionsDlg::Form form{"Software\\Palomet\\SorviaX\\Preferences", true, "Print Options",
                                    0xFFBBBB, letter};
        viewer::PrintOptionsValues values;
        values.settings.headerFileName = values.settings.footerPageNum = true;
        auto* options1 = new CPrintOptionsDlg(nullptr, form, values, Page(2550, 3300));
        options1->Show();
        Shoot(options1, "dialog-256-print-options");
        options1->StyleChoice()->SetSelection(viewer::kSpecifySize);
        options1->OnSelChangePrintStyle();
        Shoot(options1, "dialog-256-print-options-specify-size");
        options1->Destroy();

        auto* options2 = new CPrintOptionsDlg(nullptr, form, values, Page(3300, 2550));
        options2->Show();
        Shoot(options2, "dialog-256-print-options-landscape");
        options2->Destroy();

        CPrintOptionsDlg::Form desk{"Software\\Palomet\\Lentara\\Preferences", false, "Print Size Settings",
                                    0xFFF2E6, letter};
        auto* options3 = new CPrintOptionsDlg(nullptr, desk, values, Page(2550, 3300));
        options3->Show();
        Shoot(options3, "dialog-256-print-size-settings");
        options3->Destroy();
        testsupport::SettleWindows();
        return true;
    }
    // Every picture is taken in OnInit; there is no main loop to run, and a good run exits 0.
    int OnRun() override { return 0; }
};

} // namespace

wxIMPLEMENT_APP(ShotsApp);
