/*
 * Drives the page through its handlers, as clicks and focus changes would, and checks the outcome
 * in the view's controls and lists, the shell's panes and the simulator's request log. Handlers
 * act on what the view and the preferences hold, so a test sets those first and then calls the
 * handler.
 */
#include "EpoFixture.h"

using namespace epo;

using EpoPage = EpoFixture;

// The rebuilt text is a normal form, not always the stored one: an empty text becomes "IMN", and
// section codes without "FUN" are dropped. Sections come back in a fixed order, so
// "IMY-FUN-SRY-CLMY" sets claims and search report and returns as "IMY-FUN-CLMY-SRY".
TEST_F(EpoPage, DownloadOptionsRoundTrip) {
    struct Case {
        const char* stored;
        int images, scope, biblio, description, claims, drawings, searchReport;
        const char* rebuilt;
    } cases[] = {
        {"IMN", 0, 0, 0, 0, 0, 0, 0, "IMN"},
        {"", 0, 0, 0, 0, 0, 0, 0, "IMN"},
        {"IMY", 1, 0, 0, 0, 0, 0, 0, "IMY"},
        {"IMY-PG1Y-CLMY", 1, 0, 0, 0, 0, 0, 0, "IMY"},
        {"IMY-FUN-PG1Y-CLMY-DRWY-DESCY-SRY", 1, 1, 1, 1, 1, 1, 1, "IMY-FUN-PG1Y-CLMY-DRWY-DESCY-SRY"},
        {"IMY-FUN-SRY-CLMY", 1, 1, 0, 0, 1, 0, 1, "IMY-FUN-CLMY-SRY"},
    };
    // One page serves all cases, so a flag that parsing failed to reset would show: the last case
    // needs biblio, description and drawings back at 0 after the case before it set them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        page->ParseDownloadOptions(c.stored);
        EXPECT_EQ(page->m_bImages, c.images);
        EXPECT_EQ(page->m_nScope, c.scope);
        EXPECT_EQ(page->m_bBiblio, c.biblio);
        EXPECT_EQ(page->m_bDescription, c.description);
        EXPECT_EQ(page->m_bClaims, c.claims);
        EXPECT_EQ(page->m_bDrawings, c.drawings);
        EXPECT_EQ(page->m_bSearchReport, c.searchReport);
        EXPECT_EQ(page->BuildDownloadOptions(), c.rebuilt);
    }
}

TEST_F(EpoPage, OptionControlsFollowImagesAndScope) {
    SearchFor("widget");
    SelectResult(0);
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));
    EXPECT_EQ(Status(), "Click DownLoad...");

    // Sections with nothing ticked cannot be downloaded.
    view.SetCheck(IDC_FULL, 0);
    // Both buttons of the scope choice are set here, one off and one on, before the handler looks
    // at them.
    view.SetCheck(IDC_SECTIONS, 1);
    page->OnScopeChanged();
    EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD));
    EXPECT_EQ(Status(), "For Partial downloads, you have to  select the desired section(s)..");
    view.SetCheck(IDC_CLAIMS, 1);
    page->OnSectionChanged();
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));

    // Without images the sections are cleared and disabled; DownLoad stays possible.
    view.SetCheck(IDC_IMAGES, 0);
    page->OnFormatChanged();
    EXPECT_EQ(view.GetCheck(IDC_CLAIMS), 0);
    EXPECT_FALSE(view.IsEnabled(IDC_CLAIMS));
    EXPECT_FALSE(view.IsEnabled(IDC_FULL));
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));
    // With images off, HTML is the one format left, so it is ticked and locked, and a download
    // still has something to fetch.
    EXPECT_EQ(view.GetCheck(IDC_HTML), 1);
    EXPECT_FALSE(view.IsEnabled(IDC_HTML));
}

TEST_F(EpoPage, DownloadListGrowsAndNothingSelectedQueuesNothing) {
    SearchFor("widget");
    page->OnDownload();
    EXPECT_EQ(Status(), "No patentsSelected");
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 0);

    shell.SetPreference("DL_E", "IMN");
    SelectResult(0);
    page->OnDownload();
    SelectResult(4);
    page->OnDownload();
    // Two rows at two biblio requests each give the 4 expected below; fetching the first row again
    // on the second click would raise that count.
    ASSERT_EQ(view.RowCount(IDC_DOWNLOADS), 2);
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 0), "1");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 1, 0), "2");
    // List rows count from 0, so row 4 is the fifth hit, 1000005, while the first column of the
    // download list numbers its rows from 1.
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 1, 1), "1000005");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 3), "Download Complete");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 1, 3), "Download Complete");
    // Only the new row was fetched the second time.
    EXPECT_EQ(Requests("/publicationDetails/biblio").size(), 4u);
    EXPECT_TRUE(view.IsEnabled(IDC_DELETE_LIST));
    page->OnDeleteList();
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 0);
    // The queue has to empty together with the list, or its entries would have no row left to
    // report on.
    EXPECT_TRUE(page->m_queue.empty());
}

TEST_F(EpoPage, CaptionPanesAndHints) {
    EXPECT_EQ(shell.caption, "Brevant----ESP@CENET");
    EXPECT_EQ(shell.currentOffice, 0);
    EXPECT_EQ(Title(), "ESP@CENET------------->Search");
    EXPECT_EQ(Status(), "Please enter Search Terms and Click Search");
    EXPECT_FALSE(view.IsShown(IDC_EP));
    EXPECT_FALSE(view.IsShown(IDC_WIPO));
    EXPECT_FALSE(view.IsShown(IDC_RETRY));

    page->OnSetfocusField(IDC_PUBLICATION_DATE);
    EXPECT_EQ(view.GetText(IDC_HINT),
              "yyyymmdd, yyyymm, yyyy, dd/mm/yyyy\nex:19961023,199610,1996,23/10/1996");
    // The same focus handler gives format help before a search and a reminder to reset once
    // results are shown.
    SearchFor("widget");
    page->OnSetfocusField(IDC_TITLE);
    EXPECT_EQ(view.GetText(IDC_HINT), "--->Click Reset for New Search<---");

    // Another tab wrote the panes; coming back restores this page's texts.
    shell.SetStatusPane(0, "DEPATIS------------->Search");
    shell.SetStatusPane(1, "Idle");
    page->OnSetActive();
    // The title that comes back is the one the search left, the first 15 of 30 hits, not the
    // search title the page opened with.
    EXPECT_EQ(Title(), "Currently Displaying Results: 1 -- 15 out of 30");
}

TEST_F(EpoPage, SavedPreferencesApplyAtOnce) {
    shell.SetPreference("DL_E", "IMN");
    SearchFor("widget");
    SelectResult(0);
    page->OnDownload();
    ASSERT_EQ(view.RowCount(IDC_DOWNLOADS), 1);

    // Only the download options changed: lists stay.
    shell.SetPreference("DL_E", "IMY-FUN-CLMY");
    // The argument tells whether start settings changed: false takes over the download options
    // alone, true also empties both lists and returns the page to its idle state.
    page->OnPreferencesSaved(false);
    EXPECT_EQ(view.GetCheck(IDC_SECTIONS), 1);
    EXPECT_EQ(view.GetCheck(IDC_CLAIMS), 1);
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 15);
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 1);

    // New start settings: the page starts over.
    page->OnPreferencesSaved(true);
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 0);
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 0);
    EXPECT_EQ(Status(), "Idle");
    EXPECT_FALSE(view.IsEnabled(IDC_CLAIMS));
}

// Search mode applies the database choice (which fields it leaves usable) before it decides on
// Search, as the form it decides on is the form of that database.
TEST_F(EpoPage, SearchModeAppliesTheDatabaseChoiceBeforeItEnablesSearch) {
    // Gives the position of the latest enable or disable call for a control, or -1 if there was
    // none. The stored state is ignored, as only the order matters.
    const auto lastEnabling = [&](int id) {
        const auto& history = view.enableHistory;
        // The test runs before the decrement, so the scan still reaches entry 0 and an empty
        // history ends at once without the unsigned index wrapping.
        for (size_t i = history.size(); i-- > 0;) {
            if (history[i].first == id)
                return static_cast<int>(i);
        }
        return -1;
    };
    for (int database : {0, 1}) {
        SCOPED_TRACE(database);
        page->ApplyStartMode(0, database);
        // Calls made while the start mode was applied are dropped, so the positions below come
        // from the mode change alone.
        view.enableHistory.clear();
        page->OnModeChanged();
        // Database 0 leaves these two fields usable and database 1 disables them.
        EXPECT_EQ(view.IsEnabled(IDC_ABSTRACT), database == 0);
        EXPECT_EQ(view.IsEnabled(IDC_EC), database == 0);
        // No term has been typed, so Search is disabled for both databases; its final state says
        // nothing about the order, which is why the history is compared.
        EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
        EXPECT_EQ(page->m_engine.m_nDatabase, database);
        const int choice = lastEnabling(IDC_ABSTRACT);
        // Needed before the comparison: a missing call gives -1, which would count as earlier than
        // any Search call and let the order check pass. A missing Search call gives -1 on the
        // other side and fails it.
        ASSERT_GE(choice, 0);
        EXPECT_LT(choice, lastEnabling(IDC_SEARCH));
        EXPECT_EQ(Title(), "ESP@CENET------------->Search");
    }
}
