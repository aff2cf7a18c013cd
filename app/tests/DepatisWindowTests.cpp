// The DEPATIS tab in the real main window, under a display (xvfb-run): search the simulated
// office, choose a row, download it. With DEPATIS_SCREENSHOT set, the window is saved there as a
// PNG once the download has finished.
#include "BrevantWindowTest.h"
#include "cipo/CipoIds.h"
#include "depatisui/DepatisPanel.h"
#include "epo/EpoIds.h"
#include "officesim/DepatisPages.h"
#include "officesui/WxPageView.h"
#include "shell/CBrevantApp.h"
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

namespace {

class DepatisWindow : public brevanttest::OfficeWindowTest<officesim::DepatisPages, DepatisPanel> {
protected:
    // Start on the DEPATIS tab.
    DepatisWindow() : OfficeWindowTest({.folder = "depatis-window", .tab = 1, .hostSetting = kHostSetting}) {}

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
    return brevanttest::RunWindowTests(argc, argv);
}
