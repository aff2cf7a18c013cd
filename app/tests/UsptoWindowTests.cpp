// The USPTO tab in the real main window, under a display (xvfb-run): search the simulated office,
// page on, choose rows, download them by sections. With USPTO_SCREENSHOT set to a file name the
// test also saves a picture of the screen after the download.
#include "BrevantWindowTest.h"
#include "officesim/UsptoPages.h"
#include "shell/CBrevantApp.h"
#include "usptoui/UsptoPanel.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace uspto;

namespace {

class UsptoWindow : public brevanttest::OfficeWindowTest<officesim::UsptoPages, UsptoPanel> {
protected:
    // No host setting: the office's own host names reach the simulator.
    UsptoWindow()
        : OfficeWindowTest({.folder = "uspto-window",
                            .tab = 3,
                            .preferences = {{"DL_U", "IMY-FUN-PG1Y-CLMY"}},
                            .component = brevanttest::Component::Image}) {}

    void Select(offices::ReportList* list, std::initializer_list<int> rows) {
        list->UnselectAll();
        for (int row : rows)
            list->SelectRow(static_cast<unsigned>(row));
        wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, list, list->RowToItem(*rows.begin()));
        list->GetEventHandler()->ProcessEvent(selected);
        Flush();
    }

    // The whole screen, taken by ImageMagick's import (started without a shell).
    void Shoot(const char* file = std::getenv("USPTO_SCREENSHOT")) {
        if (!file || !*file)
            return;
        m_window->Raise();
        // Let the window be drawn: a short nested event loop.
        wxEventLoop loop;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
        timer.StartOnce(700);
        loop.Run();
        const char* argv[] = {"import", "-window", "root", file, nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};

} // namespace

TEST_F(UsptoWindow, SearchPageSelectAndDownloadSectionsFromTheWindow) {
    EXPECT_EQ(m_window->GetSheet().GetActiveIndex(), 3);
    EXPECT_EQ(m_window->GetTitle(), "Brevant----USPTO");
    auto* term = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TERM1));
    ASSERT_NE(term, nullptr);
    // The hint of a field shows in the hint line.
    m_panel->SetCheck(IDC_FIELD1, 23);
    m_panel->Page().OnSelchangeField1();
    Flush();
    EXPECT_TRUE(m_panel->Control(IDC_HINT)->IsShown());
    EXPECT_EQ(m_panel->GetText(IDC_HINT).find("data indicating in which foreign"), 0u);
    if (const char* file = std::getenv("USPTO_SCREENSHOT"); file && *file)
        Shoot((std::string(file) + ".hint.png").c_str());
    m_panel->SetCheck(IDC_FIELD1, 0);
    m_panel->Page().OnSelchangeField1();
    term->SetValue("golf");
    Flush();
    ASSERT_TRUE(m_panel->Control(IDC_SEARCH)->IsEnabled());
    // Enter in the term searches.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, IDC_TERM1);
    enter.SetEventObject(term);
    term->GetEventHandler()->ProcessEvent(enter);
    Flush();

    offices::ReportList* results = m_panel->List(IDC_RESULTS);
    ASSERT_EQ(results->GetItemCount(), 50);
    EXPECT_EQ(results->GetCell(2, 1), "6,000,003");
    EXPECT_EQ(results->GetCell(2, 2), "Golf ball number 3");
    EXPECT_EQ(Pane(0), "Currently Displaying Results: 1 -- 50 out of 137");
    ASSERT_TRUE(m_panel->Control(IDC_NEXT)->IsEnabled());
    Click(m_panel->Control(IDC_NEXT));
    Flush();
    EXPECT_EQ(results->GetItemCount(), 100);
    EXPECT_EQ(results->GetCell(99, 0), "100");

    // Two rows of the native list, downloaded by sections (front page and claims).
    Select(results, {0, 60});
    ASSERT_TRUE(m_panel->Control(IDC_DOWNLOAD)->IsEnabled());
    EXPECT_TRUE(static_cast<wxRadioButton*>(m_panel->Control(IDC_SECTIONS))->GetValue());
    EXPECT_TRUE(static_cast<wxCheckBox*>(m_panel->Control(IDC_CLAIMS))->GetValue());
    Click(m_panel->Control(IDC_DOWNLOAD));
    Flush();

    offices::ReportList* downloads = m_panel->List(IDC_DOWNLOADS);
    ASSERT_EQ(downloads->GetItemCount(), 2);
    EXPECT_EQ(downloads->GetCell(0, 1), "6,000,001");
    EXPECT_EQ(downloads->GetCell(0, 2), "Download Complete");
    EXPECT_EQ(downloads->GetCell(1, 1), "6,000,061");
    EXPECT_EQ(downloads->GetCell(1, 2), "Download Complete");
    const fs::path folder = m_dir / "save" / "USPTO" / "6000061";
    EXPECT_TRUE(fs::exists(folder / "6000061-front.tif"));
    EXPECT_TRUE(fs::exists(folder / "6000061-claims.tif"));
    EXPECT_TRUE(fs::exists(folder / "6000061.htm"));
    EXPECT_FALSE(fs::exists(folder / "6000061-drawings.tif"));
    EXPECT_FALSE(fs::exists(folder / "6000061--1.tif")); // page files went to the trash
    EXPECT_FALSE(theApp.m_bBusy);
    Shoot();
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_TRUE(m_window->GetSheet().GetTabControl().IsTabEnabled(tab)) << tab;
}

// A next-list link that leaves the search host: the page's hits are shown and Next 50 ends.
TEST_F(UsptoWindow, NextLinkOffTheHostShowsThePageAndDisablesNext) {
    {
        auto lock = m_pages.Lock();
        m_pages.config.nextListPrefix = "@other.example";
    }
    auto* term = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TERM1));
    ASSERT_NE(term, nullptr);
    term->SetValue("golf");
    Flush();
    Click(m_panel->Control(IDC_SEARCH));
    Flush();
    offices::ReportList* results = m_panel->List(IDC_RESULTS);
    ASSERT_EQ(results->GetItemCount(), 50);
    ASSERT_TRUE(m_panel->Control(IDC_NEXT)->IsEnabled());
    Click(m_panel->Control(IDC_NEXT));
    Flush();
    ASSERT_EQ(results->GetItemCount(), 100);
    EXPECT_EQ(results->GetCell(99, 1), "6,000,100");
    EXPECT_FALSE(m_panel->Control(IDC_NEXT)->IsEnabled());
    EXPECT_EQ(Pane(0), "Currently Displaying Results: 51 -- 100 out of 137");
    EXPECT_EQ(Pane(1), "Idle");
    auto lock = m_pages.Lock();
    for (const auto& r : m_pages.requests)
        EXPECT_EQ(r.host, officesim::kUsptoGrantHost) << r.path;
}

int main(int argc, char** argv) {
    return brevanttest::RunWindowTests(argc, argv);
}
