// Takes screenshots of Lentara's print dialogs as PNG files in OUTDIR: Print, the "Printing" box,
// Print Size Settings (default and Specify Size) and Print Setup, each cut from the screen and once
// as the whole screen. Run on a virtual screen:
//
//   xvfb-run -s "-screen 0 1366x768x24" lentara-print-screenshots OUTDIR
#include "lentaraui/LentaraDialogs.h"
#include "lentaraui/LentaraPrint.h"
#include "raster/Operations.h"
#include "testing/WindowShot.h"
#include "viewersharedui/CLabelCtrl.h"
#include "viewersharedui/CPrintOptionsDlg.h"
#include "viewersharedui/PrintSetup.h"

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

        auto* print = new CLentaraPrintDlg(nullptr, 12);
        print->Show();
        Shoot(print, "lentara-print");
        print->Choose(lentara::PrintRange::Pages);
        Shoot(print, "lentara-print-pages");
        print->Destroy();

        auto* printing = new CLentaraPrintingDlg(nullptr, "US5146634-FULL.tif", "SuiteTestPdf");
        printing->SetPage(3);
        printing->Show();
        Shoot(printing, "lentara-printing");
        printing->Destroy();

        raster::Image page;
        page.Allocate(2550, 3300, 1);
        raster::Fill(page, page.Whole(), 255);
        raster::Fill(page, {255, 330, 2295, 400}, 0);
        raster::Fill(page, {255, 330, 325, 2970}, 0);
        page.resolution = {300, 300, raster::ResolutionUnit::Inch};
        const CPrintOptionsDlg::Form form{
            "Software\\Palomet\\Lentara\\Preferences", false, "Print Size Settings", kLentaraDialogColour,
            [] {
                return std::optional<viewer::PrinterMetrics>(
                    viewer::PrinterMetrics::ForSheet(8.5, 11, 0.25, 0.25, 0.25, 0.25));
            }};
        viewer::PrintOptionsValues values;
        values.settings.style = viewer::kFitToPage;
        values.settings.footerPageNum = values.settings.headerFileName = true;
        auto* options = new CPrintOptionsDlg(nullptr, form, values, page);
        options->Show();
        Shoot(options, "lentara-print-size-settings");
        options->StyleChoice()->SetSelection(viewer::kSpecifySize);
        options->OnSelChangePrintStyle();
        Shoot(options, "lentara-print-size-settings-specify-size");
        options->Destroy();

        auto* setup = new CPrintSetupDlg(nullptr, FromColorRef(kLentaraDialogColour));
        setup->Show();
        Shoot(setup, "lentara-print-setup");
        setup->Destroy();
        testsupport::SettleWindows();
        return true;
    }
    // Every picture is taken in OnInit; there is no main loop to run, and a good run exits 0.
    int OnRun() override { return 0; }
};

} // namespace

wxIMPLEMENT_APP(ShotsApp);
