// The EPO tab in the real main window, under a display (xvfb-run): search the simulated office,
// choose a row, download it.
#include "BrevantWindowTest.h"
#include "epoui/EpoPanel.h"
#include "officesim/EpoPages.h"
#include "shell/CBrevantApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace epo;

namespace {

class EpoWindow : public brevanttest::OfficeWindowTest<officesim::EpoPages, EpoPanel> {
protected:
    EpoWindow()
        : OfficeWindowTest({.folder = "epo-window",
                            .tab = 0,
                            .hostSetting = CPage_EPO::kWorldwideHostSetting,
                            .total = 20}) {}

    wxTextCtrl* Title() const { return dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TITLE)); }

    // A click on row `row` of the native result list.
    void SelectResult(int row) {
        offices::ReportList* results = m_panel->List(IDC_RESULTS);
        results->SelectRow(static_cast<unsigned>(row));
        wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, results, results->RowToItem(row));
        results->GetEventHandler()->ProcessEvent(selected);
        Flush();
    }
};

} // namespace

// Enter in a search field searches, as Search would; with nothing typed it does nothing.
TEST_F(EpoWindow, SearchSelectAndDownloadFromTheWindow) {
    auto* inventor = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_INVENTOR));
    ASSERT_NE(inventor, nullptr);
    auto pressEnter = [&] {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, IDC_INVENTOR);
        enter.SetEventObject(inventor);
        inventor->GetEventHandler()->ProcessEvent(enter);
        Flush();
    };
    pressEnter();
    {
        auto lock = m_pages.Lock();
        EXPECT_TRUE(m_pages.requests.empty());
    }
    EXPECT_EQ(m_panel->List(IDC_RESULTS)->GetItemCount(), 0);

    inventor->SetValue("widget");
    ASSERT_TRUE(m_panel->Control(IDC_SEARCH)->IsEnabled());
    pressEnter();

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

// 47 hits over four pages at the window's default size: every patent number, row number and
// status title shows whole. With EPO_SCREENSHOT set, the screen is saved there (import).
TEST_F(EpoWindow, FortySevenHitsShowWholeAtTheDefaultSize) {
    {
        auto lock = m_pages.Lock();
        m_pages.config.total = 47;
        // A Latin-1 title, as an older server page sends it.
        m_pages.config.mutateResults = [](std::string html) {
            const std::string from = "+3+%28improved%29";
            if (const size_t at = html.find(from); at != std::string::npos)
                html.replace(at, from.size(), "+3+f\xFCr");
            return html;
        };
    }
    auto* title = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TITLE));
    title->SetValue("widget");
    Click(m_panel->Control(IDC_SEARCH));
    Flush();
    for (int page = 0; page < 3 && m_panel->Control(IDC_NEXT)->IsEnabled(); ++page) {
        Click(m_panel->Control(IDC_NEXT));
        Flush();
    }
    offices::ReportList* results = m_panel->List(IDC_RESULTS);
    ASSERT_EQ(results->GetItemCount(), 47);
    EXPECT_EQ(Pane(0), "Search Complete. Displaying all 47 results.");
    EXPECT_EQ(results->GetTextValue(2, 2), wxString::FromUTF8("widget number 3 f\xC3\xBCr"));

    for (int row = 0; row < 47; ++row) {
        for (int column : {0, 1}) {
            const std::string text = results->GetCell(row, column);
            EXPECT_LE(results->TextWidth(text) + 8,
                      results->GetColumn(static_cast<unsigned>(column))->GetWidth())
                << "row " << row << " column " << column << ": " << text;
        }
    }
    // The status title fits its pane.
    wxStatusBar* bar = m_window->GetStatusBar();
    wxRect pane;
    ASSERT_TRUE(bar->GetFieldRect(0, pane));
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    for (const char* text : {"Search Complete. Displaying all 500 results( Maximum allowed).",
                             "Currently Displaying Results: 481 -- 495 out of 1,234,567"})
        EXPECT_LE(dc.GetTextExtent(text).GetWidth(), pane.GetWidth()) << text;
    // The hint line has its own room: it overlaps no other control of the page.
    m_panel->Page().OnSetfocusField(IDC_PUBLICATION_DATE);
    Flush();
    wxWindow* hint = m_panel->Control(IDC_HINT);
    ASSERT_TRUE(hint->IsShown());
    const wxRect hintRect = hint->GetRect();
    for (wxWindow* child : m_panel->GetChildren()) {
        if (child != hint && child->IsShown() && !dynamic_cast<wxStaticBox*>(child)) {
            EXPECT_FALSE(hintRect.Intersects(child->GetRect())) << child->GetLabel();
        }
    }
    if (const char* shot = std::getenv("EPO_SCREENSHOT")) {
        // The shot is taken by another process while the program's main loop paints the window.
        const std::string command = "sleep 1; import -window \"$(xdotool search --onlyvisible --name "
                                    "'^Brevant----' | head -n1)\" '" +
                                    std::string(shot) + "'";
        FILE* shooter = popen(command.c_str(), "r");
        ASSERT_NE(shooter, nullptr);
        wxTimer stop;
        stop.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxTheApp->ExitMainLoop(); });
        stop.StartOnce(2500);
        wxTheApp->OnRun();
        pclose(shooter);
    }
}

// On a laptop screen of 1366x768: the window fits it with a title bar, and after a search of
// 47 hits pane 0 shows the whole title line. With SCREENSHOT_FILE set the screen is saved there
// as well (run alone under xvfb-run -s "-screen 0 1366x768x24" to see what the user sees).
TEST_F(EpoWindow, FortySevenHitsOnALaptopScreen) {
    {
        auto lock = m_pages.Lock();
        m_pages.config.total = 47;
    }
    m_window->FitToArea(wxRect(0, 0, 1366, 768));
    // The limit only guards a hang (at least 30 s): the toolkit lays the window out long before.
    for (int i = 0; i < 3000 && m_window->GetStatusBar()->GetSize().x != m_window->GetClientSize().x; ++i) {
        wxMilliSleep(10);
        wxYield();
    }
    Flush();
    // The whole sheet is reachable: shown in the client area or, when the window is smaller
    // than the sheet's own minimum, by scrolling the client.
    wxWindow* client = m_window->GetSheet().GetParent();
    const wxRect sheet = m_window->GetSheet().GetRect();
    EXPECT_GE(client->GetVirtualSize().y, sheet.GetHeight());
    EXPECT_GE(client->GetVirtualSize().x, sheet.GetWidth());
    if (client->GetVirtualSize().y > client->GetClientSize().y) {
        EXPECT_GT(client->GetScrollRange(wxVERTICAL), 0);
    }
    // Menu bar and status bar included; the window manager's title bar needs the rest.
    EXPECT_LE(m_window->GetSize().x, 1366);
    EXPECT_LE(m_window->GetSize().y, 768 - 40);

    auto* title = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TITLE));
    ASSERT_NE(title, nullptr);
    title->SetValue("widget");
    Click(m_panel->Control(IDC_SEARCH));
    Flush();
    EXPECT_EQ(m_panel->List(IDC_RESULTS)->GetItemCount(), 15);
    const wxString line = "Currently Displaying Results: 1 -- 15 out of 47";
    EXPECT_EQ(Pane(0), line);
    wxStatusBar* bar = m_window->GetStatusBar();
    wxRect pane0;
    ASSERT_TRUE(bar->GetFieldRect(0, pane0));
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    EXPECT_GT(pane0.GetWidth(), dc.GetTextExtent(line).GetWidth());

    if (const char* file = std::getenv("SCREENSHOT_FILE")) {
        for (int i = 0; i < 20; ++i) {
            wxMilliSleep(25);
            wxYield();
        }
        const char* const command[] = {"import", "-window", "root", file, nullptr};
        EXPECT_EQ(wxExecute(command, wxEXEC_SYNC), 0) << "import (ImageMagick) could not take the shot";
    }
}

int main(int argc, char** argv) {
    return brevanttest::RunWindowTests(argc, argv);
}
