// The EPO tab in the real main window, under a display (xvfb-run): search the simulated office,
// choose a row, download it.
#include "GuiHelpers.h"
#include "app/OfficeTabs.h"
#include "component/Component.h"
#include "desktopwx/WxDesktop.h"
#include "epoui/EpoPanel.h"
#include "officesim/EpoPages.h"
#include "officesim/Simulator.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "shellui/BrevantProgram.h"
#include "shellui/CBrevantDlg.h"
#include "shellui/CMyPropertySheet.h"
#include "testing/RecordingMessageSink.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace epo;
namespace fs = std::filesystem;

namespace {

using guitest::Click;
using guitest::Flush;

class EpoWindow : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/epo-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        desktop::SetMessageSink(&m_messages);

        m_pages.Register(m_sim);
        ASSERT_TRUE(m_sim.Start());
        {
            auto lock = m_pages.Lock();
            m_pages.config.total = 20;
        }

        guitest::WritePreferences(m_dir, "0", {});
        settings::Key key;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key),
                  settings::Status::Ok);
        key.SetString(CPage_EPO::kWorldwideHostSetting, "127.0.0.1:" + std::to_string(m_sim.Port()));
        ASSERT_TRUE(theApp.LoadPreferences());
        ASSERT_TRUE(theApp.LoadSaveDir());
        // The program creates the PDF component at start-up; the merge of a download needs it.
        std::string error;
        ASSERT_EQ(component::RegisterLibrary(PDF_COMPONENT, &error), 0) << error;
        ASSERT_TRUE(theApp.CreatePdfComponent());
        theApp.m_bBusy = 0;
        m_window = CreateMainWindow(theApp, CreateOfficePages);
        m_window->Show();
        Flush();
        m_panel = dynamic_cast<EpoPanel*>(m_window->GetSheet().GetPage(0));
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

    wxTextCtrl* Title() const { return dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TITLE)); }

    // A click on row `row` of the native result list.
    void SelectResult(int row) {
        offices::ReportList* results = m_panel->List(IDC_RESULTS);
        results->SelectRow(static_cast<unsigned>(row));
        wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, results, results->RowToItem(row));
        results->GetEventHandler()->ProcessEvent(selected);
        Flush();
    }

    fs::path m_dir;
    desktop::RecordingMessageSink m_messages;
    officesim::EpoPages m_pages;
    officesim::Simulator m_sim;
    CBrevantDlg* m_window = nullptr;
    EpoPanel* m_panel = nullptr;
};

} // namespace

TEST_F(EpoWindow, SearchSelectAndDownloadFromTheWindow) {
    ASSERT_NE(Title(), nullptr);
    Title()->SetValue("widget");
    ASSERT_TRUE(Click(m_panel->Control(IDC_SEARCH)));
    Flush();

    offices::ReportList* results = m_panel->List(IDC_RESULTS);
    ASSERT_EQ(results->GetItemCount(), 15);
    EXPECT_EQ(results->GetCell(2, 1), "1000003");
    EXPECT_EQ(results->GetCell(2, 2), "widget number 3 (improved)");
    EXPECT_EQ(Pane(0), "Currently Displaying Results: 1 -- 15 out of 20");
    EXPECT_TRUE(m_panel->Control(IDC_NEXT)->IsEnabled());
    EXPECT_FALSE(theApp.m_bBusy);

    SelectResult(2);
    ASSERT_TRUE(Click(m_panel->Control(IDC_DOWNLOAD)));
    Flush();

    offices::ReportList* downloads = m_panel->List(IDC_DOWNLOADS);
    ASSERT_EQ(downloads->GetItemCount(), 1);
    EXPECT_EQ(downloads->GetCell(0, 1), "1000003");
    EXPECT_EQ(downloads->GetCell(0, 3), "Download Complete");
    EXPECT_TRUE(fs::exists(m_dir / "save" / "EPO" / "EP1000003" / "EP1000003-FULL.pdf"));
    EXPECT_FALSE(theApp.m_bBusy);
    EXPECT_EQ(theApp.m_strLastDocument,
              (m_dir / "save" / "EPO" / "EP1000003" / "EP1000003-FULL.pdf").string());
    EXPECT_EQ(theApp.m_strPatentFolder, (m_dir / "save" / "EPO" / "EP1000003").string() + "/");
    for (int tab = 1; tab < 4; ++tab)
        EXPECT_TRUE(m_window->GetSheet().GetTabControl().IsTabEnabled(tab)) << tab;
}

// Next, Stop, Delete List, Stop Search and Reset, each clicked on the real tab. The two Stop
// buttons are clicked from inside the wait of a running transfer, as a user's click arrives.
TEST_F(EpoWindow, NextStopDeleteListStopSearchAndResetWorkFromTheWindow) {
    wxTextCtrl* title = Title();
    ASSERT_NE(title, nullptr);
    offices::ReportList* results = m_panel->List(IDC_RESULTS);
    offices::ReportList* downloads = m_panel->List(IDC_DOWNLOADS);
    title->SetValue("widget");
    ASSERT_TRUE(Click(m_panel->Control(IDC_SEARCH)));
    Flush();
    ASSERT_EQ(results->GetItemCount(), 15);

    // Next: the last five hits join the list.
    ASSERT_TRUE(Click(m_panel->Control(IDC_NEXT)));
    Flush();
    ASSERT_EQ(results->GetItemCount(), 20);
    EXPECT_EQ(results->GetCell(19, 1), "1000020");
    EXPECT_EQ(Pane(0).utf8_string(), "Search Complete. Displaying all 20 results.");

    // Stop during a download: the row ends aborted and no merged file is left.
    {
        auto lock = m_pages.Lock();
        m_pages.config.defaultDocument.pageFaults[5] = "stall";
    }
    SelectResult(0);
    bool stopClicked = false;
    wxTheApp->CallAfter([&] { stopClicked = Click(m_panel->Control(IDC_STOP)); });
    ASSERT_TRUE(Click(m_panel->Control(IDC_DOWNLOAD)));
    Flush();
    EXPECT_TRUE(stopClicked);
    ASSERT_EQ(downloads->GetItemCount(), 1);
    EXPECT_EQ(downloads->GetCell(0, 1), "1000001");
    EXPECT_EQ(downloads->GetCell(0, 3), "Download Aborted!!!");
    EXPECT_FALSE(fs::exists(m_dir / "save" / "EPO" / "EP1000001" / "EP1000001-FULL.pdf"));
    EXPECT_FALSE(theApp.m_bBusy);

    // Delete List empties the download list.
    ASSERT_TRUE(Click(m_panel->Control(IDC_DELETE_LIST)));
    Flush();
    EXPECT_EQ(downloads->GetItemCount(), 0);
    EXPECT_FALSE(m_panel->Control(IDC_DELETE_LIST)->IsEnabled());

    // Stop Search while the office holds its answer back; a new term enables Search again.
    title->SetValue("gadget");
    Flush();
    {
        auto lock = m_pages.Lock();
        m_pages.config.stallSearch = true;
    }
    bool stopSearchClicked = false;
    wxTheApp->CallAfter([&] { stopSearchClicked = Click(m_panel->Control(IDC_STOP_SEARCH)); });
    ASSERT_TRUE(Click(m_panel->Control(IDC_SEARCH)));
    Flush();
    EXPECT_TRUE(stopSearchClicked);
    EXPECT_EQ(Pane(1).utf8_string(), "Search Aborted by User : 600");
    EXPECT_FALSE(theApp.m_bBusy);
    for (int tab = 1; tab < 4; ++tab)
        EXPECT_TRUE(m_window->GetSheet().GetTabControl().IsTabEnabled(tab)) << tab;
    m_pages.ReleaseStalls();

    // Reset: the search terms and both lists start again.
    ASSERT_TRUE(Click(m_panel->Control(IDC_RESET)));
    Flush();
    EXPECT_EQ(title->GetValue().utf8_string(), "");
    EXPECT_EQ(results->GetItemCount(), 0);
    EXPECT_EQ(downloads->GetItemCount(), 0);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // The trash and the desktop's folders of this run stay in a private home.
    char home[] = "/tmp/epo-window-home-XXXXXX";
    if (mkdtemp(home)) {
        setenv("HOME", home, 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    }
    const int rc = guitest::RunUnderWx(argc, argv, [] { desktopwx::InstallWxDesktop("Brevant"); });
    std::error_code ec;
    fs::remove_all(home, ec);
    return rc;
}
