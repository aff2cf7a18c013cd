// The DEPATIS tab in the real main window, under a display (xvfb-run): search the simulated
// office, choose a row, download it. With DEPATIS_SCREENSHOT set, the window is saved there as a
// PNG once the download has finished.
#include "GuiHelpers.h"
#include "app/OfficeTabs.h"
#include "cipo/CipoIds.h"
#include "component/Component.h"
#include "depatisui/DepatisPanel.h"
#include "desktopwx/WxDesktop.h"
#include "epo/EpoIds.h"
#include "officesim/DepatisPages.h"
#include "officesim/Simulator.h"
#include "officesui/WxPageView.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "shellui/BrevantProgram.h"
#include "shellui/CBrevantDlg.h"
#include "shellui/CMyPropertySheet.h"
#include "testing/RecordingMessageSink.h"
#include "uspto/UsptoIds.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

using namespace depatis;
namespace fs = std::filesystem;

namespace {

using guitest::Click;
using guitest::Flush;

class DepatisWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "depatis-window-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        desktop::SetMessageSink(&m_messages);

        m_pages.Register(m_sim);
        ASSERT_TRUE(m_sim.Start());

        // Start on the DEPATIS tab.
        guitest::WritePreferences(m_dir, "1", {});
        settings::Key key;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key),
                  settings::Status::Ok);
        key.SetString(kHostSetting, "127.0.0.1:" + std::to_string(m_sim.Port()));
        key.SetString("DL_D", "IMY");
        ASSERT_TRUE(theApp.LoadPreferences());
        ASSERT_TRUE(theApp.LoadSaveDir());
        std::string error;
        ASSERT_EQ(component::RegisterLibrary(PDF_COMPONENT, &error), 0) << error;
        ASSERT_TRUE(theApp.CreatePdfComponent());
        theApp.m_bBusy = 0;
        m_window = CreateMainWindow(theApp, CreateOfficePages);
        m_window->Show();
        Flush();
        m_panel = dynamic_cast<DepatisPanel*>(m_window->GetSheet().GetPage(1));
        ASSERT_NE(m_panel, nullptr);
    }

    void TearDown() override {
        guitest::DestroyTopLevelWindows();
        m_pages.ReleaseStalls();
        m_sim.Stop();
        theApp.m_pdfComponent.ReleaseDispatch();
        desktop::SetMessageSink(nullptr);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    wxString Pane(int pane) const { return m_window->GetStatusBar()->GetStatusText(pane); }

    // Saves the whole screen with ImageMagick's import once the window has painted.
    void Screenshot() {
        const char* out = std::getenv("DEPATIS_SCREENSHOT");
        if (!out)
            return;
        // The test's own flushing never runs GTK's drawing; yielding does.
        for (int i = 0; i < 20; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(25);
        }
        char import[] = "import", window[] = "-window", root[] = "root";
        std::string target = out;
        char* argv[] = {import, window, root, target.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "import", nullptr, nullptr, argv, environ) == 0) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }

    fs::path m_dir;
    desktop::RecordingMessageSink m_messages;
    officesim::DepatisPages m_pages;
    officesim::Simulator m_sim;
    CBrevantDlg* m_window = nullptr;
    DepatisPanel* m_panel = nullptr;
};

} // namespace

TEST_F(DepatisWindow, SearchSelectAndDownloadFromTheWindow) {
    EXPECT_EQ(m_window->GetSheet().GetActiveIndex(), 1);
    auto* title = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TITLE));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_INVENTOR))->IsEditable());
    title->SetValue("golf");
    ASSERT_TRUE(m_panel->Control(IDC_SEARCH)->IsEnabled());
    // Enter in the field searches as the Search button does.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, IDC_TITLE);
    enter.SetEventObject(title);
    title->GetEventHandler()->ProcessEvent(enter);
    Flush();

    offices::ReportList* results = m_panel->List(IDC_RESULTS);
    ASSERT_EQ(results->GetItemCount(), 50);
    EXPECT_EQ(results->GetCell(2, 1), "DE10000003A1");
    EXPECT_EQ(results->GetCell(2, 2), "Yes");
    EXPECT_EQ(results->GetCell(2, 3), "Golf ball number 3");
    EXPECT_EQ(Pane(0), "Currently Displaying Results: 1 -- 50 out of 120");
    EXPECT_TRUE(m_panel->Control(IDC_NEXT)->IsEnabled());
    EXPECT_FALSE(theApp.m_bBusy);

    results->SelectRow(2);
    wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, results, results->RowToItem(2));
    results->GetEventHandler()->ProcessEvent(selected);
    Flush();
    ASSERT_TRUE(m_panel->Control(IDC_DOWNLOAD)->IsEnabled());
    Click(m_panel->Control(IDC_DOWNLOAD));
    Flush();

    offices::ReportList* downloads = m_panel->List(IDC_DOWNLOADS);
    ASSERT_EQ(downloads->GetItemCount(), 1);
    EXPECT_EQ(downloads->GetCell(0, 1), "DE10000003A1");
    EXPECT_EQ(downloads->GetCell(0, 2), "Download Complete");
    const fs::path folder = m_dir / "save" / "DEPATIS" / "DE10000003A1";
    EXPECT_TRUE(fs::exists(folder / "DE10000003A1-FULL.pdf"));
    EXPECT_TRUE(fs::exists(folder / "DE10000003A1.htm"));
    EXPECT_EQ(theApp.m_strDepatisBiblioHtml, (folder / "DE10000003A1.htm").string());
    EXPECT_FALSE(theApp.m_bBusy);
    for (int tab : {0, 2, 3})
        EXPECT_TRUE(m_window->GetSheet().GetTabControl().IsTabEnabled(tab)) << tab;
    Screenshot();
}

// Each tab that comes to the front enables its lists and its Preferences button again, whatever
// had disabled them while it was behind.
TEST_F(DepatisWindow, EveryTabEnablesItsMainControlsWhenItComesToTheFront) {
    struct Tab {
        int index, results, downloads, preferences;
    } tabs[] = {
        {0, epo::IDC_RESULTS, epo::IDC_DOWNLOADS, epo::IDC_PREFERENCES},
        {1, depatis::IDC_RESULTS, depatis::IDC_DOWNLOADS, depatis::IDC_PREFERENCES},
        {2, cipo::IDC_RESULTS, cipo::IDC_DOWNLOADS, cipo::IDC_PREFERENCES},
        {3, uspto::IDC_RESULTS, uspto::IDC_DOWNLOADS, uspto::IDC_PREFERENCES},
    };
    CMyPropertySheet& sheet = m_window->GetSheet();
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.index);
        auto* view = dynamic_cast<offices::WxPageView*>(sheet.GetPage(tab.index));
        ASSERT_NE(view, nullptr);
        sheet.SetActivePage((tab.index + 1) % 4);
        Flush();
        ASSERT_NE(sheet.GetActiveIndex(), tab.index);
        for (int id : {tab.results, tab.downloads, tab.preferences}) {
            ASSERT_NE(view->Control(id), nullptr) << id;
            view->Control(id)->Disable();
        }
        sheet.SetActivePage(tab.index);
        Flush();
        ASSERT_EQ(sheet.GetActiveIndex(), tab.index);
        for (int id : {tab.results, tab.downloads, tab.preferences})
            EXPECT_TRUE(view->Control(id)->IsEnabled()) << id;
    }
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // The trash and the desktop's folders of this run stay in a private home.
    std::string home = (std::filesystem::temp_directory_path() / "depatis-window-home-XXXXXX").string();
    if (mkdtemp(home.data())) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }
    const int rc = guitest::RunUnderWx(argc, argv, [] { desktopwx::InstallWxDesktop("Brevant"); });
    std::error_code ec;
    fs::remove_all(home, ec);
    return rc;
}
