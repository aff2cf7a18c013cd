// The CIPO tab in the real main window, under a display (xvfb-run): search the simulated office,
// choose a row, download it. With CIPO_SCREENSHOT set to a file name, the window is saved there
// as a PNG once the download is done.
#include "BrevantWindowTest.h"
#include "cipoui/CipoPanel.h"
#include "officesim/CipoPages.h"
#include "shell/CBrevantApp.h"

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

namespace {

class CipoWindow : public brevanttest::OfficeWindowTest<officesim::CipoPages, CipoPanel> {
protected:
    // Brevant starts on the CIPO tab.
    CipoWindow()
        : OfficeWindowTest(
              {.folder = "cipo-window", .tab = 2, .hostSetting = CPage_CIPO::kHostSetting, .total = 64}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OfficeWindowTest::SetUp());
        m_window->GetSheet().SetActivePage(2);
        Flush();
    }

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
    return brevanttest::RunWindowTests(argc, argv);
}
