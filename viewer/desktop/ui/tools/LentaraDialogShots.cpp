// Takes screenshots of Lentara's merge, File Associations and Display Settings dialogs as PNG
// files in OUTDIR, each cut from the screen and once as the whole screen, at their default size.
// Run on a virtual screen:
//
//   xvfb-run -s "-screen 0 1366x768x24" lentara-dialog-shots OUTDIR
#include "desktop/Desktop.h"
#include "lentara/FileAssociations.h"
#include "lentaramergeui/CMergeConvertDlg.h"
#include "lentaramergeui/CSortingListCtrl.h"
#include "lentaraui/CDisplaySettingsDlg.h"
#include "lentaraui/CFileAssocDlg.h"
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "testing/WindowShot.h"
#include "viewersharedui/CBitmapProgressCtrl.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/image.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Set once in OnInit, before the first call to Shoot, which reads it for each picture.
fs::path g_out;

void Shoot(wxWindow* window, const std::string& name) {
    testsupport::ShootWindow(window, g_out, name);
}

// A G4 file of `pages` pages with a frame and some lines on white.
void WritePages(const fs::path& path, int pages) {
    // Each pass hands one more page to the same path, so a file gets its page count from repeated
    // TiffWritePage calls.
    for (int p = 0; p < pages; ++p) {
        raster::Image image;
        // The image has one bit per pixel; 255 fills it with white and 0 draws in black.
        image.Allocate(1700, 2200, 1);
        raster::Fill(image, image.Whole(), 255);
        // Bars start at y = 200, 250 and so on up to 1950, which gives 36 bars of 12 rows, the
        // last ending at 1962.
        for (int y = 200; y < 2000; y += 50)
            raster::Fill(image, {170, y, 1530, y + 12}, 0);
        raster::TiffWritePage(path, image, image.Whole(), raster::kTiffG4, INT_MAX, {});
    }
}

// Answers every question with its first button and shows nothing.
class QuietMessages : public desktop::MessageSink {
public:
    // Answering at once keeps the run unattended, since nobody is there to close a message box.
    desktop::Answer Show(std::string_view, std::string_view, desktop::Buttons b, desktop::Icon) override {
        return desktop::FirstButton(b);
    }
    void Log(std::string_view) override {}
};

// Takes a picture of the merge dialog once, halfway through the merge.
class ShootingPump : public desktop::EventPump {
public:
    void Pump() override {
        testsupport::SettleWindows();
        // The null test comes first, so pumps outside the merge are not counted. The counter is
        // never reset, so only the sixth pump with a dialog set takes the picture; the seventh and
        // later ones just settle the windows.
        if (dialog && ++calls == 6)
            Shoot(dialog, "merge-dialog-merging");
    }
    wxWindow* dialog = nullptr;
    int calls = 0;
};

class ShotsApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2)
            return false;
        g_out = fs::absolute(std::string(argv[1].utf8_string()));
        fs::create_directories(g_out / "files");
        wxInitAllImageHandlers();
        desktop::SetMessageSink(&m_messages);
        desktop::SetEventPump(&m_pump);
        // Run is put off until the main loop is going, because it ends with ExitMainLoop, which
        // needs a running loop to stop.
        CallAfter([this] { Run(); });
        return true;
    }

private:
    void Run() {
        std::vector<std::string> selection;
        for (const char* name :
             {"US5146634-clm.tif", "US5146634-spe.tif", "US5146634-pg1.tif", "US5146634-drw.tif"}) {
            WritePages(g_out / "files" / name, 3);
            selection.push_back((g_out / "files" / name).string());
        }
        // Both merge dialogs below are given this same preferences object, so it is declared
        // outside their blocks and outlives them.
        lentara::LentaraPreferences prefs;
        {
            CMergeConvertDlg merge(nullptr, prefs);
            // Supplies the prepared paths in place of a user's choice. The lambda holds a
            // reference, so the list must outlive the dialog.
            merge.selectFiles = [&] { return selection; };
            merge.Show();
            Shoot(&merge, "merge-dialog");
            merge.OnSelectTiffs();
            merge.List()->SelectOnly(1);
            merge.List()->SetChecked(3, true);
            merge.OnMove(CMergeConvertDlg::kMoveDownId);
            Shoot(&merge, "merge-dialog-sections");
            merge.OnSortUsptoSections();
            // The pump knows the dialog only during OnMergeConvert. Clearing the pointer
            // afterwards keeps it from dangling when the block ends and the dialog is destroyed.
            m_pump.dialog = &merge;
            merge.OnMergeConvert();
            m_pump.dialog = nullptr;
            Shoot(&merge, "merge-dialog-done");
        }
        {
            std::vector<std::string> plain;
            // The names are given unsorted and tell two orders apart: plain text order is a, b10,
            // b9, while numeric order is a, b9, b10.
            for (const char* name : {"b10.tif", "a.tif", "b9.tif"}) {
                WritePages(g_out / "files" / name, 1);
                plain.push_back((g_out / "files" / name).string());
            }
            CMergeConvertDlg merge(nullptr, prefs);
            merge.selectFiles = [&] { return plain; };
            merge.Show();
            merge.OnSelectTiffs();
            Shoot(&merge, "merge-dialog-sorted");
            merge.List()->SortColumn(0, false);
            Shoot(&merge, "merge-dialog-sorted-descending");
        }
        {
            CFileAssocDlg changed(nullptr, lentara::AssociationFlags{true, true}, 0);
            changed.Show();
            changed.m_local->SetValue(true);
            Shoot(&changed, "file-associations-changed");
        }
        {
            CFileAssocDlg ok(nullptr, lentara::AssociationFlags{false, false}, 1);
            ok.Show();
            Shoot(&ok, "file-associations-ok");
        }
        {
            lentara::CDisplaySettingsDlg display(nullptr, 5, 1, true);
            display.Show();
            Shoot(&display, "display-settings");
        }
        // Both hooks point at members of this app object, so they are cleared before the loop ends
        // and the app is torn down.
        desktop::SetEventPump(nullptr);
        desktop::SetMessageSink(nullptr);
        ExitMainLoop();
    }

    QuietMessages m_messages;
    ShootingPump m_pump;
};

} // namespace

wxIMPLEMENT_APP(ShotsApp);
