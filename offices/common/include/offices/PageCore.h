// The office page design shared by the four offices: the GUI-free half of a tab.
//
// A new office writes four things and gets the rest from here:
//   1. A page, `CPage_<OFFICE>` deriving from offices::PageCore. Every handler is written here
//      once; the page passes its OfficeTraits (tab index, office word, save subfolder, page
//      files, control ids, pane texts and prompts, preference names, result texts, page size
//      and cap, and the flags where its handlers differ) and its engine's state, owns its
//      engine and implements the hooks below: its own dialog data, its search-term members and
//      section flags, the option string, QueueSelection, the result row of a hit, and
//      RunSearch / RunDownload, which call its engine with *this. Small virtual hooks with a
//      default (PrepareControls, AfterReset, CanDownloadNow, OnSectionsChosen, ...) take what
//      one office really does differently.
//   2. An engine, `CEngine_<OFFICE>` deriving from its merge (CPdfMerger or CTiffMerger) and
//      offices::EngineState. Every method takes offices::EngineHost&: it never includes its
//      page's header, so it is tested on a recording host without a page or a window.
//   3. A panel, offices::OfficePanel<page> (offices/common/ui): offices::PanelBuilder lays out
//      the frame every tab shares (mode row, search box and result list, download list and
//      buttons, status boxes, option checks and scope radios) with the page's ids; the panel
//      adds only its own fields, builds the page on itself, and the base binds each control
//      the traits name to the page's handler.
//   4. An entry in the program's tab list (app/OfficeTabs.cpp) that creates the panel in place
//      of the office's placeholder and binds the tab's activation to the page's OnSetActive.
//      The application adapter (app/AppOfficeShell.cpp) already maps every office's preference
//      values (SD_x, S_x, V_x, H_x, DL_x) and last files; any other name is read from the
//      preferences key, so host settings need no code there.
// Tests: page tests run on testing/MemoryPageView.h and testing/RecordingOfficeShell.h, engine
// tests on testing/RecordingEngineHost.h (library test_support_offices), against the office
// simulator; what the four pages do side by side goes in one table in offices/tests; window
// tests of the tab go in app/tests.
//
// What the page gets: the order of work for a search, Next, Stop Search, a download, Stop,
// Delete List and Retry (OnSearch ... OnRetry below); the other tabs locked, the busy flag,
// the animations and the control locking for exactly as long as the engine runs, unlocked
// exactly once on every path (BusyScope); the status panes kept per tab and restored when the
// tab comes to the front; the paging and "Search Complete" texts; the download queue and its
// rows with the progress column; the save folder layout (office subfolder, Temp, one folder
// per patent) and the last-download files published to the application; and the EngineHost
// its engine talks to, with fetches through the page's one downloader.
#pragma once

#include "offices/DownloadItem.h"
#include "offices/EngineHost.h"
#include "offices/EngineState.h"
#include "offices/OfficeShell.h"
#include "offices/PageListRowSink.h"
#include "offices/PageView.h"
#include "shell/CDownloadDataPath.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace offices {

// Runs `request` on `downloader`: its progress fields from the request, then the one-call fetch.
// The HTML-page flag is cleared again afterwards.
FetchReply RunFetch(CDownloadDataPath& downloader, const FetchRequest& request);

// The texts a page shows for a failed search or row; each holds one "%d" for the number.
// The ESP@CENET wording is the default; an office changes the lines that differ.
struct ResultTexts {
    std::string aborted = "Download Aborted by User : %d";
    std::string notFound = "The Patent Number Requested is Not Found in the Database : %d";
    std::string noMatch = "No patent match. Please Check the Search Fields  : %d";
    std::string searchAborted = "Search Aborted by User : %d";
    std::string serverError = "Server Error : %d";
    std::string internalError = "Error==>Contact Technical Support With this Error Number : %d";
    std::string error = "Error : %d";
};

// The lists and the buttons every office page has. Pages fill it in the order of its fields.
struct PageControls {
    int resultList = 0, downloadList = 0;
    int search = 0, next = 0, reset = 0;
    int stopSearch = 0, stop = 0, download = 0, retry = 0, deleteList = 0, hint = 0;
    int images = 0, full = 0, sections = 0; // format check and scope radios
    int searchAll = 0, preferences = 0;     // searchAll: none when 0
    int searchMode = 0, downloadMode = 0;   // the mode radios
    int html = 0;                           // the text/HTML check, always ticked
};

// What the option controls do while Images is off.
enum class ImagesOff {
    DisablesChoices,  // the section checks and the scope radios follow Images
    LeavesChoices,    // they keep the state they had
    KeepsScopeChoice, // the section checks keep theirs, the scope radios are enabled
};

// What an office page does differently from the shared order of work: its ids, texts and
// preference names, and the few places where its handlers really differ.
struct OfficeTraits {
    int office = 0;            // tab index: 0 EPO, 1 DEPATIS, 2 CIPO, 3 USPTO
    std::string officeWord;    // "ESP@CENET": in the caption and the pane texts
    std::string subfolder;     // "EPO": the office's folder inside the save folder
    std::string pageExtension; // ".pdf" or ".tif": page files are <name>--<n><extension>
    int progressColumn = 3;    // status column of the download list
    int resultsPerPage = 15;
    int maxResults = 500;
    std::string searchTitle;   // "ESP@CENET------------->Search"
    std::string downloadTitle; // "ESP@CENET------------->DownLoad"
    std::string searchPrompt = "Please enter Search Terms and Click Search";
    std::string downloadPrompt; // the office's prompt for a typed number
    ResultTexts results;
    std::vector<LastFile> htmlFiles; // the office's HTML files among the last files
    // Preference names: start mode, start database (none: empty) and download options.
    std::string startModeKey, startDatabaseKey, optionsKey;
    // Text of the row in work when the user stops a download (none: empty).
    std::string abortedRowText;

    PageControls ids;
    std::vector<int> searchFields;      // the edits of SearchTerms, in the same order
    std::vector<int> sectionChecks;     // in the order of the page's SectionFlag
    std::vector<int> formatStatusBoxes; // the text/HTML and images boxes
    std::vector<int> sectionStatusBoxes;
    std::vector<int> hiddenAtStart;    // controls the page never shows
    std::vector<int> disabledAtStart;  // besides the section checks
    std::vector<int> idleOnTermChange; // disabled by an edit of a search term, besides Next
    std::vector<int> modeControls;     // the mode radios the page shows

    // Where the offices differ.
    bool resetEmptiesListFirst = false;      // Reset: download list before the form
    bool deleteListKeepsFormatBoxes = false; // Delete List leaves the text and images boxes
    bool deleteListDisablesDownload = false;
    bool retriesFromDownloadList = true;        // a download-list click offers a retry
    bool retryButtonFollowsClicks = false;      // the list clicks switch Retry as well
    bool idleOnEmptyDownloadClick = false;      // a click on no download row shows "Idle"
    bool promptAfterResultClick = false;        // a result click ends with "Click DownLoad..."
    bool wholeDocumentTicksAllSections = false; // Full ticks every section (else none)
    bool formatEnablesSectionsChoice = false;   // Images on enables the Sections radio too
    bool downloadFollowsTarget = false;         // Full disables DownLoad when nothing can be fetched
    bool rewritesOptionControls = false;        // option handlers end with the dialog data out
    ImagesOff imagesOff = ImagesOff::DisablesChoices;
};

class PageCore : public EngineHost {
public:
    PageCore(PageView& view, OfficeShell& shell, OfficeTraits traits);
    ~PageCore() override;
    PageCore(const PageCore&) = delete;
    PageCore& operator=(const PageCore&) = delete;

    PageView& View() { return m_view; }
    OfficeShell& Shell() { return m_shell; }
    const OfficeTraits& Traits() const { return m_traits; }

    // --- Handlers ------------------------------------------------------------------------
    void OnSetActive() { UpdateCaption(); }
    void OnSearch();
    void OnNext();
    void OnStopSearch();
    void OnDownload();
    void OnStopDownload();
    void OnDeleteList();
    void OnRetry();
    void OnReset();
    void OnInitDialog();
    void OnModeChanged();
    void OnChangeSearchTerms();
    void OnClickResultList();
    void OnClickDownloadList();
    void OnFormatChanged();
    void OnScopeChanged();
    void OnSectionChanged();
    // After the Preferences dialog was confirmed: the download options (and, when the start
    // settings changed, the start mode and database) go into the page.
    void OnPreferencesSaved(bool bStartSettingsChanged);

    // --- Shared routines -----------------------------------------------------------------
    // Current office, caption, EnableMainControls, then this tab's pane texts.
    void UpdateCaption();
    // The lists, the mode radios and Preferences enabled as the page's state allows.
    virtual void EnableMainControls();
    // The result list, hits and search terms emptied; the controls of the mode enabled.
    void ResetForm();
    // The title and prompt of the mode, the form emptied for it, the engine told.
    void ShowModeTexts();
    void BeginSearchUI();
    void EndSearchUI();
    void BeginDownloadUI();
    void EndDownloadUI();
    // Rows of the hits from `firstNewHit` on and the "Currently Displaying Results" title with
    // the first and last number of the page in hand as the engine read them. While the list has
    // no row at all, pane 1 reads "No patents have matched your query" instead of the title.
    void FillResultList(size_t firstNewHit);
    // Rows for the queue elements not yet in the download list.
    void FillDownloadList();
    void ClearResultSelection();
    void ClearDownloadSelection();
    // Start mode, start database and download options from the preferences, then the mode texts.
    void ApplyPreferences();
    // DownLoad, Retry and Stop off (or on).
    void EnableDownloadActions(bool bDisable);
    // Empties the section status boxes and, unless the office keeps them, the format boxes.
    void ClearStatusBoxes();
    bool AnySectionTicked();
    // Every section check enabled (or not) and ticked (or not), with its flag.
    void SetSections(bool enable, int ticked);
    // The hint line of a search field that got the focus: hidden while busy; the field's
    // example while nothing was searched; otherwise the reset hint.
    void ShowSearchHint(const std::string& example);
    // Reads Images and the scope from an option string; false (every section flag cleared)
    // unless the string chooses sections, whose tokens the office then reads.
    bool ReadImagesAndScope(const std::string& options, bool keepScopeWithoutImages);
    // The status boxes at rest: the format boxes empty, the section boxes `idleSection`.
    void ShowIdleBoxes(const char* idleSection);
    // The boxes of a row about to start: the text box, and with images the images box and the
    // boxes of the sections to fetch, show "Queued..".
    void ShowQueuedBoxes(const char* idleSection);
    // Dialog data shared by every page: search terms, mode, section checks, scope, Images and
    // the always-ticked text check. A term is written only when it differs, so an edit's change
    // event does not fire for nothing (and the caret stays where the user left it).
    void ExchangeCommonData(bool save);
    // "IMN", "IMY", or with sections "IMY-FUN" followed by the token of every ticked section.
    std::string BuildOptions(std::initializer_list<std::pair<int, const char*>> sectionTokens) const;
    // Pointers to every string of `terms`, for SearchTerms.
    template <class Terms> static std::vector<std::string*> PointersTo(Terms& terms) {
        std::vector<std::string*> out;
        for (auto& term : terms)
            out.push_back(&term);
        return out;
    }
    // The hint line shows `text` (hidden when empty).
    void ShowHint(const std::string& text);
    bool Busy() const { return m_bSearching || m_bDownloading; }

    // Scope of one operation: Begin...UI on construction, End...UI on every way out.
    class BusyScope {
    public:
        enum class Kind { Search, Download };
        BusyScope(PageCore& page, Kind kind);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        PageCore& m_page;
        Kind m_kind;
    };

    // --- EngineHost ----------------------------------------------------------------------
    void SetRowText(int row, std::string_view text) override;
    void StartRow(int row, std::string_view number, std::string_view progress) override;
    void SetBoxText(int box, std::string_view text) override;
    void SetStatusMessage(const std::string& text) override;
    void SetStatusTitle(const std::string& text) override;
    void ShowResultStatus(int code) override;
    void ShowMessage(std::string_view text) override;
    bool SearchAborted() const override { return m_bSearchAborted != 0; }
    int ResultsPerPage() const override { return m_nResultsPerPage; }
    int MaxResults() const override { return m_nMaxResults; }
    const std::vector<DownloadItem>& Queue() const override { return m_queue; }
    int FirstQueueRow() const override { return m_nFirstQueueRow; }
    int EndQueueRow() const override { return m_nEndQueueRow; }
    void SetSectionFile(int section, const std::filesystem::path& file) override;
    std::filesystem::path SectionFile(int section) const override;
    bool PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) override;
    std::filesystem::path Folder() const override { return m_folder; }
    FetchReply Fetch(const FetchRequest& request) override;
    CPdfComponent& PdfComponent() override { return m_shell.PdfComponent(); }
    CRaskelComponent& ImageComponent() override { return m_shell.ImageComponent(); }
    int TrashFiles(const std::filesystem::path& folder, std::string_view prefix,
                   std::string_view extension) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;
    std::string Preference(std::string_view name, std::string_view fallback) const override;
    void SetLastFile(LastFile which, const std::filesystem::path& file) override;
    std::filesystem::path GetLastFile(LastFile which) const override;

    // --- Members every page owns ---------------------------------------------------------
    // Progress texts of the downloader go to the download list's row through the view.
    PageListRowSink m_rowSink;
    CDownloadDataPath m_downloader;
    std::vector<DownloadItem> m_queue;
    int m_bSearching = 0, m_bDownloading = 0, m_bSearchAborted = 0;
    int m_bRetry = 0, m_nRetryRow = 0, m_bRetryOffered = 0;
    int m_nFirstQueueRow = 0, m_nEndQueueRow = 0;
    int m_nResultsPerPage = 15, m_nMaxResults = 500;
    std::string m_strStatusTitle, m_strStatusMessage;
    std::string m_strDownloadOptions;
    int m_nMode = 0;
    int m_bImages = 1;
    int m_nScope = 0; // 0 whole document, 1 sections
    std::string m_strHint;
    int m_bPrefsChanged = 0;
    // The folder of the current operation (patent or Temp folder).
    std::filesystem::path m_folder;

protected:
    // Prompts of the option handlers, the same on every page.
    static constexpr const char* kClickDownload = "Click DownLoad...";
    static constexpr const char* kRetryText = "Retry With New DownLoad Options...?";
    static constexpr const char* kResetHint = "--->Click Reset for New Search<---";
    static constexpr const char* kPartialText =
        "For Partial downloads, you have to  select the desired section(s)..";

    // --- Hooks of the office -------------------------------------------------------------
    // Dialog data: controls into members (save) or members into controls.
    virtual void UpdateData(bool save) = 0;
    // Preferences, the mode radios and (in Search mode) the search choices locked while busy.
    virtual void LockForOperation(bool bBusy);
    // Enabling of the search and download buttons, the same on every page; the office only
    // says whether a further result page exists.
    virtual void UpdateSearchButtons(bool bBusy);
    virtual void UpdateDownloadButtons(bool bBusy);
    // True when Next can fetch another result page: by default while the engine has hits and
    // pages left.
    virtual bool HasMorePages();
    // The section checks (and with bScope the scope radios and Images) off, or on as Images allows.
    virtual void EnableOptionControls(bool bDisable, bool bScope);
    // The page's search-term members, in query order.
    virtual std::vector<std::string*> SearchTerms() = 0;
    // Trims, tests and empties the terms of SearchTerms; an office adds what else it keeps.
    virtual void TrimSearchFields();
    virtual void SetSearchFieldsReadOnly(bool bReadOnly) = 0;
    virtual bool AllSearchFieldsEmpty();
    // The engine's state (flags, error number, paging), read after every engine call.
    virtual EngineState& State() = 0;
    // Empties the engine's hits (a first page is asked for).
    virtual void ClearHits() = 0;
    // Copies the database (and mode) chosen on the page into the engine.
    virtual void CopyChoicesToEngine() = 0;
    // Runs the engine's Search for the current page; true when no error is set.
    virtual bool RunSearch() = 0;
    // Runs the engine's DownloadAll.
    virtual void RunDownload() = 0;
    virtual size_t HitCount() const = 0;
    // Writes the result row of hit `row`, called for every hit in order. Most offices write list
    // row `row`; one whose hits can leave a number empty may append instead and skip it.
    virtual void FillResultRow(int row) = 0;
    // Appends the selected hits (or the typed number) to m_queue.
    virtual void QueueSelection() = 0;
    // The columns of a new download-list row before its status; default number and patent number.
    virtual void FillDownloadRow(int row, const DownloadItem& item);
    // Mode texts and the form emptied for the mode (office texts and extras).
    // Before the form is emptied for the mode (office lists), and after (the choices of the
    // mode into the engine, by default CopyChoicesToEngine).
    virtual void PrepareModeForm() {}
    virtual void ModeApplied() { CopyChoicesToEngine(); }
    // Search mode: the database chosen on the page applied to its fields and the engine, once
    // the form is emptied and before Search is enabled.
    virtual void ApplyDatabaseChoice() {}
    virtual void ClearSearchTerms();
    // The database choice of Search mode and the number controls of Download mode.
    virtual void EnableDatabaseChoice(bool) {}
    virtual void EnableNumberControls(bool) {}
    // Office controls locked while busy, besides the shared ones.
    virtual void LockOfficeControls(bool) {}
    virtual void ApplyStartMode(int mode, int database) = 0;
    virtual void ParseDownloadOptions(const std::string& options) = 0;
    // The dialog-data flag of section `section` (the order of OfficeTraits::sectionChecks).
    virtual int* SectionFlag(int section) = 0;
    // Set-up of office controls before the preferences are applied.
    virtual void PrepareControls() {}
    // Office extras after OnInitDialog and after OnReset.
    virtual void AfterInitDialog() {}
    virtual void AfterReset() {}
    // Whether the search terms as they stand may be searched (they are not all empty).
    virtual bool TermsSearchable() const { return true; }
    // Whether the option handlers may enable DownLoad: by default in Search mode (a page without
    // a number row has nothing to fetch in Download mode).
    virtual bool CanDownloadNow() const;
    // The prompt once the options allow a download.
    virtual std::string ReadyPrompt() const;
    // A reason a download-list click offers no retry.
    virtual bool RetryRefused() const { return false; }
    // Sections was chosen: the section checks become usable, then the choice is checked.
    virtual void EnableSectionChoice() { EnableOptionControls(false, false); }
    virtual void OnSectionsChosen() { OnSectionChanged(); }
    // A reason the office refuses to download now (shown in pane 1), or empty.
    virtual std::string DownloadRefusal() { return {}; }
    // After a search the user stopped has unlocked the page.
    virtual void AfterSearchStopped() {}
    // After a download without errors (Download mode clears its number fields).
    virtual void AfterDownloadSucceeded() {}

    PageView& m_view;
    OfficeShell& m_shell;
    OfficeTraits m_traits;

private:
    // The start mode and database preferences of the office into the page.
    void ApplyStartModePreference();

    std::vector<std::filesystem::path> m_sectionFiles;
};

} // namespace offices
