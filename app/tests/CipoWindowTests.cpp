// The CIPO tab in the real main window, under a display (xvfb-run): search the simulated office,
// choose a row, download it. With CIPO_SCREENSHOT set to a file name, the window is saved there
// as a PNG once the download is done.
#include "GuiHelpers.h"
#include "app/OfficeTabs.h"
#include "cipoui/CipoPanel.h"
#include "component/Component.h"
#include "desktopwx/WxDesktop.h"
#include "officesim/CipoPages.h"
#include "officesim/Simulator.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "shellui/BrevantProgram.h"
#include "shellui/CBrevantDlg.h"
#include "shellui/CMyPropertySheet.h"
#include "testing/RecordingMessageSink.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace cipo;
namespace fs = std::filesystem;

namespace {

using guitest::Click;
using guitest::Flush;

class CipoWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "cipo-window-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
        desktop::SetMessageSink(&m_messages);

        m_pages.Register(m_sim);
        ASSERT_TRUE(m_sim.Start());
        {
            auto lock = m_pages.Lock();
            m_pages.config.total = 64;
        }

        // Brevant starts on the CIPO tab.
        guitest::WritePreferences(m_dir, "2", {});
        settings::Key key;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key),
                  settings::Status::Ok);
        key.SetString(CPage_CIPO::kHostSetting, "127.0.0.1:" + std::to_string(m_sim.Port()));
        key.SetString("DL_C", "IMY");
        ASSERT_TRUE(theApp.LoadPreferences());
        ASSERT_TRUE(theApp.LoadSaveDir());
        std::string error;
        ASSERT_EQ(component::RegisterLibrary(PDF_COMPONENT, &error), 0) << error;
        ASSERT_TRUE(theApp.CreatePdfComponent());
        theApp.m_bBusy = 0;
        m_window = CreateMainWindow(theApp, CreateOfficePages);
        m_window->Show();
        Flush();
        m_panel = dynamic_cast<CipoPanel*>(m_window->GetSheet().GetPage(2));
        ASSERT_NE(m_panel, nullptr);
        m_window->GetSheet().SetActivePage(2);
        Flush();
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

    // The display's content as the user sees it, taken by ImageMagick's import (a window's own
    // drawing cannot be read back under GTK 3).
    void SaveScreenshot() {
        const char* target = std::getenv("CIPO_SCREENSHOT");
        if (!target || !*target)
            return;
        m_window->Raise();
        m_window->Refresh();
        // Let the toolkit map and paint the window: a real event loop's iterations, not only
        // wx's pending events.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        for (int i = 0; i < 20; ++i) {
            loop.YieldFor(wxEVT_CATEGORY_ALL);
            wxMilliSleep(25);
        }
        const wxString argv[] = {"import", "-window", "root", wxString::FromUTF8(target)};
        const wchar_t* args[] = {argv[0].wc_str(), argv[1].wc_str(), argv[2].wc_str(), argv[3].wc_str(),
                                 nullptr};
        wxExecute(args, wxEXEC_SYNC);
    }

    fs::path m_dir;
    desktop::RecordingMessageSink m_messages;
    officesim::CipoPages m_pages;
    officesim::Simulator m_sim;
    CBrevantDlg* m_window = nullptr;
    CipoPanel* m_panel = nullptr;
};

} // namespace

TEST_F(CipoWindow, SearchSelectAndDownloadFromTheWindow) {
    EXPECT_EQ(m_window->GetSheet().GetActiveIndex(), 2);
    EXPECT_EQ(m_window->GetTitle(), "Brevant----CIPO");
    auto* anyText = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_ANY_TEXT));
    ASSERT_NE(anyText, nullptr);
    anyText->SetValue("memory");
    ASSERT_TRUE(m_panel->Control(IDC_SEARCH)->IsEnabled());
    Click(m_panel->Control(IDC_SEARCH));
    Flush();

    offices::ReportList* results = m_panel->List(IDC_RESULTS);
    ASSERT_EQ(results->GetItemCount(), 64u);
    EXPECT_EQ(results->GetTextValue(2, 1), "2000003");
    EXPECT_EQ(results->GetTextValue(2, 2), "Memory cell array number 3");
    EXPECT_EQ(Pane(0), "Currently Displaying Results: 1 -- 64 out of 64");
    EXPECT_FALSE(m_panel->Control(IDC_NEXT)->IsEnabled());
    EXPECT_FALSE(m_panel->Control(IDC_COUNTRY)->IsEnabled());
    EXPECT_FALSE(theApp.m_bBusy);

    results->SelectRow(2);
    wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, results, results->RowToItem(2));
    results->GetEventHandler()->ProcessEvent(selected);
    Flush();
    ASSERT_TRUE(m_panel->Control(IDC_DOWNLOAD)->IsEnabled());
    EXPECT_EQ(Pane(1), "Click DownLoad...");
    Click(m_panel->Control(IDC_DOWNLOAD));
    Flush();

    offices::ReportList* downloads = m_panel->List(IDC_DOWNLOADS);
    ASSERT_EQ(downloads->GetItemCount(), 1u);
    EXPECT_EQ(downloads->GetTextValue(0, 1), "2000003");
    EXPECT_EQ(downloads->GetTextValue(0, 2), "Download Complete");
    const fs::path folder = m_dir / "save" / "CIPO" / "2000003";
    EXPECT_TRUE(fs::exists(folder / "2000003-FULL.pdf"));
    EXPECT_TRUE(fs::exists(folder / "2000003-abstract.htm"));
    EXPECT_TRUE(fs::exists(folder / "2000003-claims.htm"));
    EXPECT_FALSE(fs::exists(folder / "2000003--1.pdf"));
    EXPECT_EQ(theApp.m_strCipoAbstractHtml, (folder / "2000003-abstract.htm").string());
    EXPECT_FALSE(theApp.m_bBusy);
    for (int tab : {0, 1, 3})
        EXPECT_TRUE(m_window->GetSheet().GetTabControl().IsTabEnabled(tab)) << tab;
    SaveScreenshot();
}

// The cover section's check shows "Cov" and has the label "cov" beside it; ticking it still
// chooses the cover section.
TEST_F(CipoWindow, CoverCheckHasItsTextAndItsLabel) {
    auto* check = dynamic_cast<wxCheckBox*>(m_panel->Control(IDC_COVER_CHECK));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetLabel(), "Cov");
    const wxStaticText* label = nullptr;
    for (const wxWindow* child : m_panel->GetChildren()) {
        if (auto* text = dynamic_cast<const wxStaticText*>(child); text && text->GetLabel() == "cov")
            label = text;
    }
    ASSERT_NE(label, nullptr) << "no label \"cov\"";
    EXPECT_TRUE(label->IsShown());
    // Beside the check, on its line.
    const wxRect box = check->GetRect(), at = label->GetRect();
    EXPECT_GE(at.GetLeft(), box.GetRight());
    EXPECT_LT(at.GetTop(), box.GetBottom());
    EXPECT_GT(at.GetBottom(), box.GetTop());
    // The other section checks keep their labels as their texts.
    EXPECT_EQ(m_panel->Control(IDC_ABSTRACT_CHECK)->GetLabel(), "abs");
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // The trash and the desktop's folders of this run stay in a private home.
    std::string home = (std::filesystem::temp_directory_path() / "cipo-window-home-XXXXXX").string();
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
