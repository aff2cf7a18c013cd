// Lentara's association check at start-up and from the menu, Display Settings and the Tiff2PDF
// command, under a display (xvfb-run). Dialogs are replaced, so no test waits on a modal window.
//
// GIO reads the XDG folders once per process, so main() gives the process its own before the
// toolkit starts; ctest runs each test in a process of its own.
#include "TiffFixture.h"
#include "lentara/CommandIds.h"
#include "lentara/FileAssociations.h"
#include "lentaramergeui/CMergeConvertDlg.h"
#include "lentaraui/CDisplaySettingsDlg.h"
#include "lentaraui/CFileAssocDlg.h"
#include "lentaraui/CMainFrame.h"
#include "lentaraui/CVEKApp.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RunCommand.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"
#include "testing/WxTestMain.h"
#include "viewersharedui/CEditToolBar.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include <cstdlib>

namespace {

using namespace lentara;
namespace fs = std::filesystem;
using settings::Hive;
using settings::Key;
using settings::Status;

// Filled by the callback in main(), before the tests run. The path stays fixed for the whole
// process, because GIO would not notice a new one; SetUp() therefore renews the contents and
// leaves the path alone.
fs::path g_xdg; // this process's XDG folders

// Handling one queued event may queue another, or put a window up for deletion, so a single pass
// is not enough. Native events and timers are not dispatched here.
void Flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

std::string Get(Hive hive, const std::string& path, std::string_view name) {
    Key key;
    std::string value;
    if (Key::Open(hive, path, key) != Status::Ok || key.GetString(name, value) != Status::Ok)
        return "<none>";
    return value;
}

// The default application that `gio mime image/tiff` names, in a fresh process.
std::string GioDefault() {
    // LC_ALL=C keeps the sentence searched for below in English, and 2>&1 brings gio's error text
    // into the result.
    const std::string out = testsupport::RunCommand("LC_ALL=C gio mime image/tiff 2>&1");
    const size_t line = out.find("Default application for ");
    const size_t colon = out.find(": ", line);
    // Without the expected sentence the whole output is returned, so a failed comparison prints
    // what gio said.
    if (line == std::string::npos || colon == std::string::npos)
        return out;
    // For a line ending in `: lentara.desktop`, the two characters of ": " are skipped at the
    // front and taken off the length, which leaves "lentara.desktop".
    return out.substr(colon + 2, out.find('\n', colon) - colon - 2);
}

class AssociationWindowTest : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        // Desktop entries and defaults written by an earlier test in the same process would
        // otherwise still decide what gio answers.
        fs::remove_all(g_xdg);
        fs::create_directories(g_xdg / "data/applications");
        fs::create_directories(g_xdg / "config");
        desktop::SetMessageSink(&m_messages);
        // With stored preferences the program does not treat this as its first start, which would
        // bring a message of its own.
        ASSERT_TRUE(WriteDefaultPrefs());
        SetPreference("SorviaX", "Yes");
        SetPreference("F_TIFF", "Yes");
        viewertest::WriteTiff(m_dir.Path() / "one.tif", viewertest::kG4, 1, 200, 100);
    }
    void TearDown() override {
        // The program goes while the message sink is still installed, and Flush() then finishes
        // deletions the toolkit has put off. The sink is a member of this fixture, so it is
        // uninstalled before the fixture ends.
        m_app.reset();
        Flush();
        desktop::SetMessageSink(nullptr);
        SettingsRootTest::TearDown();
    }
    static void SetPreference(std::string_view name, std::string_view value) {
        Key k;
        ASSERT_EQ(Key::Create(Hive::CurrentUser, kPreferencesKey, k), Status::Ok);
        k.SetString(name, value);
    }
    // Both viewers own TIFF files, as a repair leaves them.
    static void AllOurs() {
        AssociationSettings settings;
        AssociationFlags flags{true, false};
        // A failed ASSERT leaves this helper alone, not the calling test; the MIME type is then
        // not registered and the test's own checks fail.
        ASSERT_TRUE(settings.FixLocalAssociation(flags));
        settings.RegisterMimeType();
    }
    bool Start() {
        m_app = std::make_unique<CVEKApp>();
        // Installed before InitInstance(), because the start-up check can open its dialog from
        // inside that call. The id and title are noted before OnDialog runs, and the answer is
        // wxID_OK whatever the hook does.
        m_app->showDialog = [this](wxDialog& dialog) {
            m_dialogIds.push_back(dialog.GetId());
            m_titles.push_back(dialog.GetTitle());
            OnDialog(dialog);
            return wxID_OK;
        };
        const bool ok = m_app->InitInstance({(m_dir.Path() / "one.tif").string()}, false);
        Flush();
        return ok;
    }
    // Sends the menu event straight to the frame, so the enabled state of a menu item or tool is
    // not consulted. A dialog the command opens has been answered by the time this returns.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        m_app->GetMainFrame()->ProcessWindowEvent(event);
        Flush();
    }

    // Called through the fixture at the time a dialog opens, so a test may replace it after
    // Start() and the running program uses the new one.
    std::function<void(wxDialog&)> OnDialog = [](wxDialog&) {};
    testsupport::TempFolder m_dir{"lentara-associations"};
    desktop::RecordingMessageSink m_messages;
    std::unique_ptr<CVEKApp> m_app;
    std::vector<int> m_dialogIds;
    std::vector<wxString> m_titles;
};

TEST_F(AssociationWindowTest, StartupDialogOffersTheRepairAndChangeMakesLentaraTheDefault) {
    OnDialog = [](wxDialog& dialog) {
        // The cast is to a reference, so any other dialog throws here and fails the test.
        auto& assoc = dynamic_cast<CFileAssocDlg&>(dialog);
        EXPECT_TRUE(assoc.m_local->IsEnabled());
        EXPECT_TRUE(assoc.m_web->IsEnabled());
        EXPECT_TRUE(assoc.m_when[0]->GetValue());
        EXPECT_FALSE(assoc.m_change->IsEnabled());
        // SetValue() sends no event, so this does not act as a click would. The wxID_OK returned
        // by Start()'s hook stands for pressing the Change button.
        assoc.m_local->SetValue(true);
        // The second radio button is the one stored as Initial_Check "No", as checked below; the
        // first stands for "Yes".
        assoc.m_when[1]->SetValue(true);
    };
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_dialogIds, std::vector<int>{CFileAssocDlg::kDialogId});
    EXPECT_EQ(m_titles.front(), CFileAssocDlg::kTitle);
    for (const char* ext : {".tif", ".tiff"})
        EXPECT_EQ(Get(Hive::ClassesRoot, ext, ""), "LENTARA.TIFF") << ext;
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(kPreferencesKey), "Initial_Check"), "No");
    // gio runs in a new process, so the answer comes from the files written under the XDG folders
    // and not from anything this process has cached.
    EXPECT_EQ(GioDefault(), "lentara.desktop");
    EXPECT_TRUE(m_app->m_associations.webNotOurs); // not ticked: left as it was
    EXPECT_FALSE(m_app->m_associations.localNotOurs);
}

TEST_F(AssociationWindowTest, NoStartupDialogWhenEverythingIsOursOrTheCheckIsOff) {
    AllOurs();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_dialogIds.empty());
    // Assigning a new program in Start() would build it before the old one is destroyed, so the
    // old one is removed first.
    m_app.reset();
    Flush();
    // Not ours any more, but the check runs only from the menu now.
    Key::Delete(Hive::ClassesRoot, ".tif");
    SetPreference("Initial_Check", "No");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_dialogIds.empty());
}

TEST_F(AssociationWindowTest, MenuCheckAlwaysShowsTheDialogWithItsStatus) {
    AllOurs();
    OnDialog = [](wxDialog& dialog) {
        auto& assoc = dynamic_cast<CFileAssocDlg&>(dialog);
        EXPECT_FALSE(assoc.m_local->IsEnabled());
        EXPECT_FALSE(assoc.m_web->IsEnabled());
        EXPECT_TRUE(assoc.m_when[0]->GetValue()); // Initial_Check "Yes"
    };
    ASSERT_TRUE(Start());
    // Nothing may have opened at start-up; the single id expected below then belongs to the menu
    // command.
    ASSERT_TRUE(m_dialogIds.empty());
    Command(WxId(ID_FIX_ASSOCIATIONS));
    EXPECT_EQ(m_dialogIds, std::vector<int>{CFileAssocDlg::kDialogId});
    EXPECT_EQ(m_titles.back(), CFileAssocDlg::kTitleOk);
}

TEST_F(AssociationWindowTest, DisplaySettingsWithoutTiffGivesFilesBackAndTakesTheNewStyle) {
    AllOurs();
    ASSERT_TRUE(Start());
    // Set after Start(), so the cast below applies to the dialog of the command.
    OnDialog = [](wxDialog& dialog) {
        auto& display = dynamic_cast<lentara::CDisplaySettingsDlg&>(dialog);
        EXPECT_TRUE(display.GetTiff());
        EXPECT_EQ(display.GetStyle(), 5);
        // Style 4, speed 2 and TIFF off. The first two are looked for in the running program's
        // preferences, the last in the stored F_TIFF value.
        display.SetValues(4, 2, false);
    };
    Command(WxId(ID_DISPLAY_OPTIONS));
    EXPECT_EQ(m_dialogIds, std::vector<int>{lentara::CDisplaySettingsDlg::kDialogId});
    EXPECT_EQ(m_app->m_prefs.displayStyle, 4);
    EXPECT_EQ(m_app->m_prefs.slideSpeed, 2);
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(kPreferencesKey), "F_TIFF"), "No");
    EXPECT_EQ(Get(Hive::ClassesRoot, ".tif", ""), "");
    // Either another application or gio's text for having no default passes.
    EXPECT_NE(GioDefault(), "lentara.desktop");
}

TEST_F(AssociationWindowTest, Tiff2PdfOpensTheMergeDialogWhilePlayIsNotRunning) {
    // Keeps the association dialog away at start-up, since the files are not ours here and its id
    // would join the list compared at the end.
    SetPreference("Initial_Check", "No");
    ASSERT_TRUE(Start());
    CEditToolBar* bar = m_app->GetMainFrame()->GetEditToolBar();
    ASSERT_NE(bar->FindById(WxId(ID_TIFF2PDF)), nullptr);
    // Tool states are worked out by update handlers that normally run in idle time; this runs them
    // now so that the state read next is current.
    bar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->GetToolEnabled(WxId(ID_TIFF2PDF)));
    Command(WxId(ID_TIFF2PDF));
    EXPECT_EQ(m_dialogIds, std::vector<int>{CMergeConvertDlg::kDialogId});
}

} // namespace

int main(int argc, char** argv) {
    // Declared outside the callback so that the folder lasts until the run is over.
    testsupport::TempFolder xdg("lentara-xdg");
    return testsupport::RunWxTests(argc, argv, [&] {
        g_xdg = xdg.Path();
        // The last argument replaces a value already in the environment, which keeps the tests out
        // of the user's own associations.
        setenv("XDG_DATA_HOME", (g_xdg / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (g_xdg / "config").c_str(), 1);
    });
}
