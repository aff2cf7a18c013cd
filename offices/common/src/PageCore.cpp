/*
 * Runs the page of one patent office: its controls, its search, its download queue and the
 * services its engine calls back for. What differs between offices comes from m_traits and from
 * hooks such as RunSearch and RunDownload. A user action first returns if Busy(), reads the
 * controls with UpdateData(true), works inside a BusyScope that locks and unlocks the page, and
 * writes the members back with UpdateData(false). Stopping only aborts the transfer and sets
 * flags; the waiting routine then returns and its scope unlocks the page.
 */
#include "offices/PageCore.h"

#include "offices/UrlText.h"

#include <algorithm>
#include <system_error>

namespace offices {

// Copies the request into the downloader's fields, fetches, and copies the outcome out. A
// non-empty htmlLabel selects HTML mode, which is switched off again afterwards so that it does
// not carry over to a later use of the same downloader.
FetchReply RunFetch(CDownloadDataPath& dl, const FetchRequest& request) {
    dl.m_bHtmlPage = request.htmlLabel.empty() ? 0 : 1;
    dl.m_strLabel = request.htmlLabel;
    dl.m_nPage = request.page;
    dl.m_nPageCount = request.pageCount;
    dl.m_strPercentLabel = request.percentLabel;
    dl.m_nListRow = request.row;
    FetchReply reply;
    reply.ok = dl.Fetch(request.url, request.file.string());
    dl.m_bHtmlPage = 0;
    reply.httpStatus = dl.m_nHttpStatus;
    reply.text = dl.m_strText;
    return reply;
}

PageCore::PageCore(PageView& view, OfficeShell& shell, OfficeTraits traits)
    : m_rowSink(view, traits.ids.downloadList), m_view(view), m_shell(shell), m_traits(std::move(traits)) {
    // The downloader keeps a pointer into this object, so a page has to stay at one address for
    // its whole life.
    m_downloader.m_pList = &m_rowSink;
    m_nResultsPerPage = m_traits.resultsPerPage;
    m_nMaxResults = m_traits.maxResults;
}

PageCore::~PageCore() = default;

// --- Busy scope ----------------------------------------------------------------------------

PageCore::BusyScope::BusyScope(PageCore& page, Kind kind) : m_page(page), m_kind(kind) {
    if (m_kind == Kind::Search)
        m_page.BeginSearchUI();
    else
        m_page.BeginDownloadUI();
}

// Runs on every way out of the block, an exception included, so the page cannot stay locked after
// a search or download that ended early.
PageCore::BusyScope::~BusyScope() {
    if (m_kind == Kind::Search)
        m_page.EndSearchUI();
    else
        m_page.EndDownloadUI();
}

// --- Caption and panes ---------------------------------------------------------------------

void PageCore::UpdateSearchButtons(bool bBusy) {
    if (bBusy) {
        m_view.Enable(m_traits.ids.search, false);
        m_view.Enable(m_traits.ids.stopSearch, m_bSearching != 0);
        m_view.Enable(m_traits.ids.next, false);
        m_view.Enable(m_traits.ids.reset, false);
        m_view.Enable(m_traits.ids.deleteList, false);
        return;
    }
    m_view.Enable(m_traits.ids.stopSearch, false);
    m_view.Enable(m_traits.ids.deleteList, m_view.RowCount(m_traits.ids.downloadList) > 0);
    // After a stopped search Reset is the way on: Search and Next stay off until m_bSearchAborted
    // is cleared, which ResetForm does.
    if (m_bSearchAborted) {
        m_view.Enable(m_traits.ids.search, false);
        m_view.Enable(m_traits.ids.next, false);
        m_view.Enable(m_traits.ids.reset, true);
        return;
    }
    m_view.Enable(m_traits.ids.reset, m_nMode == 0);
    m_view.Enable(m_traits.ids.next, m_nMode == 0 && HasMorePages());
}

// Needs a hit, a page number below the page count and no last-page mark from the engine. Page 2 of
// 3 allows Next, page 3 of 3 does not.
bool PageCore::HasMorePages() {
    const EngineState& state = State();
    return HitCount() > 0 && state.m_nCurrentPage < state.m_nPageCount && !state.m_bLastPage;
}

void PageCore::UpdateDownloadButtons(bool bBusy) {
    if (bBusy) {
        m_view.Enable(m_traits.ids.download, false);
        m_view.Enable(m_traits.ids.retry, false);
        m_view.Enable(m_traits.ids.deleteList, false);
        // A search also calls this with bBusy set, but with m_bSearching already 1, so the
        // download's Stop stays off then and comes on only for a download.
        m_view.Enable(m_traits.ids.stop, !m_bSearching);
        return;
    }
    m_view.Enable(m_traits.ids.download, false);
    m_view.Enable(m_traits.ids.retry, false);
    m_view.Enable(m_traits.ids.stop, false);
    m_view.Enable(m_traits.ids.deleteList, m_view.RowCount(m_traits.ids.downloadList) > 0 && !m_bSearching);
}

void PageCore::UpdateCaption() {
    m_shell.SetCurrentOffice(m_traits.office);
    m_shell.SetCaption("Brevant----" + m_traits.officeWord);
    EnableMainControls();
    if (!m_shell.IsInitializing()) {
        m_shell.SetStatusPane(0, m_strStatusTitle);
        m_shell.SetStatusPane(1, m_strStatusMessage);
    }
}

// While the main window initialises, the texts are only kept; the page shows them when it
// comes to the front.
void PageCore::SetStatusMessage(const std::string& text) {
    m_strStatusMessage = text;
    if (!m_shell.IsInitializing())
        m_shell.SetStatusPane(1, text);
}

void PageCore::SetStatusTitle(const std::string& text) {
    m_strStatusTitle = text;
    if (!m_shell.IsInitializing())
        m_shell.SetStatusPane(0, text);
}

// Turns the engine's flags into one line of text. Several flags can be set together and the first
// in this order wins, so a stopped download reads as aborted although m_bError is set too. The
// text is a pattern for the code: a server message "Busy" with code 7 shows as "Busy : 7". With no
// flag set the pane is emptied.
void PageCore::ShowResultStatus(int code) {
    if (code == 0) {
        SetStatusMessage("Idle");
        return;
    }
    const EngineState& e = State();
    const ResultTexts& t = m_traits.results;
    std::string text;
    if (e.m_bAborted)
        text = t.aborted;
    else if (e.m_bNotFound)
        text = t.notFound;
    else if (e.m_bNoMatch)
        text = t.noMatch;
    else if (m_bSearchAborted)
        text = t.searchAborted;
    else if (e.m_bServerError)
        text = t.serverError;
    else if (e.m_bServerMessage)
        text = e.m_strServerMessage + " : %d";
    else if (e.m_bInternalError)
        text = t.internalError;
    else if (e.m_bError)
        text = t.error;
    SetStatusMessage(text.empty() ? text : FormatInt(text, code));
}

void PageCore::ShowMessage(std::string_view text) {
    m_shell.ShowMessage(text);
}

// --- Start, mode and preferences -----------------------------------------------------------

void PageCore::OnInitDialog() {
    for (int id : m_traits.hiddenAtStart)
        m_view.Show(id, false);
    for (int id : m_traits.disabledAtStart)
        m_view.Enable(id, false);
    for (int id : m_traits.sectionChecks)
        m_view.Enable(id, false);
    PrepareControls();
    ApplyPreferences();
    AfterInitDialog();
}

// The preferences go into the members first and UpdateData(false) then shows them. That has to
// come before ShowModeTexts, because ResetForm in it starts by reading the controls back and would
// replace the new values with the old ones.
void PageCore::ApplyPreferences() {
    ApplyStartModePreference();
    ParseDownloadOptions(m_shell.Preference(m_traits.optionsKey, ""));
    UpdateData(false);
    ShowModeTexts();
    m_nResultsPerPage = m_traits.resultsPerPage;
    m_nMaxResults = m_traits.maxResults;
}

void PageCore::ApplyStartModePreference() {
    const auto number = [this](const std::string& name) {
        // An office without such a key gets 0, the same as a preference that was not saved.
        return name.empty() ? 0 : static_cast<int>(ReadPreferenceInt(m_shell.Preference(name, "0")));
    };
    ApplyStartMode(number(m_traits.startModeKey), number(m_traits.startDatabaseKey));
}

void PageCore::OnPreferencesSaved(bool bStartSettingsChanged) {
    m_bPrefsChanged = bStartSettingsChanged ? 1 : 0;
    m_bSearching = 0;
    m_shell.SetBusy(false);
    if (m_bPrefsChanged)
        ApplyStartModePreference();
    ParseDownloadOptions(m_shell.Preference(m_traits.optionsKey, ""));
    UpdateData(false);
    // Only changed start settings rebuild the form and empty the download list; otherwise the
    // options alone are refreshed and the queue stays. The busy marks were cleared above because
    // OnDeleteList does nothing while Busy().
    if (m_bPrefsChanged) {
        ShowModeTexts();
        OnDeleteList();
        EnableOptionControls(true, true);
    }
}

void PageCore::OnReset() {
    if (Busy())
        return;
    // The last one run leaves its text in pane 1: the prompt of the mode, or "Idle".
    if (m_traits.resetEmptiesListFirst) {
        OnDeleteList();
        ResetForm();
    } else {
        ResetForm();
        OnDeleteList();
    }
    AfterReset();
}

// Brings the form back to the empty state of the current mode. The controls are read first so that
// m_nMode is the mode now chosen, and the hits go together with the result rows, which are
// numbered by hit.
void PageCore::ResetForm() {
    UpdateData(true);
    const PageControls& ids = m_traits.ids;
    m_view.ClearList(ids.resultList);
    m_view.Refresh(ids.resultList);
    ClearHits();
    State().m_bError = 0;
    ClearResultSelection();
    ClearDownloadSelection();
    for (int id : {ids.search, ids.next, ids.download, ids.retry})
        m_view.Enable(id, false);
    // An id of 0 means that the office has no such button.
    if (ids.searchAll)
        m_view.Enable(ids.searchAll, false);
    m_view.Show(ids.hint, false);
    m_view.Enable(ids.hint, false);
    const bool download = m_nMode != 0;
    if (download) {
        for (int id : {ids.search, ids.next, ids.reset})
            m_view.Enable(id, false);
    }
    // The two modes are opposites here: Download mode opens the number controls and locks the
    // database choice and the search fields, Search mode does the reverse.
    EnableDatabaseChoice(!download);
    EnableNumberControls(download);
    SetSearchFieldsReadOnly(download);
    SetStatusTitle(download ? m_traits.downloadTitle : m_traits.searchTitle);
    SetStatusMessage(download ? m_traits.downloadPrompt : m_traits.searchPrompt);
    ClearSearchTerms();
    m_bSearching = 0;
    m_bSearchAborted = 0;
    m_shell.SetBusy(false);
    m_view.Enable(ids.reset, false);
    // Writes the emptied terms to the fields. Without it the old text would stay on the screen,
    // and the next UpdateData(true) would read it back into the members.
    UpdateData(false);
}

void PageCore::ShowModeTexts() {
    const bool download = m_nMode != 0;
    SetStatusTitle(download ? m_traits.downloadTitle : m_traits.searchTitle);
    SetStatusMessage(download ? m_traits.downloadPrompt : m_traits.searchPrompt);
    PrepareModeForm();
    ResetForm();
    // Has to follow ResetForm, which switched Search off; the button is decided again here from
    // the terms as they are now.
    if (!download) {
        ApplyDatabaseChoice();
        m_view.Enable(m_traits.ids.search, !AllSearchFieldsEmpty());
    }
    ModeApplied();
}

// Both lists stay enabled during an operation; their click handlers test Busy() and undo the
// selection instead.
void PageCore::EnableMainControls() {
    const bool idle = !Busy();
    m_view.Enable(m_traits.ids.resultList, true);
    m_view.Enable(m_traits.ids.downloadList, true);
    for (int id : m_traits.modeControls)
        m_view.Enable(id, idle);
    m_view.Enable(m_traits.ids.preferences, idle);
}

void PageCore::LockForOperation(bool bBusy) {
    const PageControls& ids = m_traits.ids;
    m_view.Enable(ids.preferences, !bBusy);
    if (m_nMode == 0) {
        EnableDatabaseChoice(!bBusy);
        if (bBusy) {
            for (int id : {ids.search, ids.next, ids.reset})
                m_view.Enable(id, false);
            if (ids.searchAll)
                m_view.Enable(ids.searchAll, false);
        }
    }
    for (int id : m_traits.modeControls)
        m_view.Enable(id, !bBusy);
    LockOfficeControls(bBusy);
    // Unlocking does not simply switch the search buttons on again: whether Next and Reset return
    // depends on the mode, on a stopped search and on the pages left, which UpdateSearchButtons
    // works out.
    if (!bBusy)
        UpdateSearchButtons(false);
}

// With bDisable true it switches the section checks off, and with bScope also Full, Sections and
// Images. With false it sets them to suit the Images tick, so the operations lock the options by
// passing true for both.
void PageCore::EnableOptionControls(bool bDisable, bool bScope) {
    const PageControls& ids = m_traits.ids;
    if (bDisable) {
        for (int id : m_traits.sectionChecks)
            m_view.Enable(id, false);
        if (bScope) {
            for (int id : {ids.full, ids.sections, ids.images})
                m_view.Enable(id, false);
        }
        return;
    }
    m_view.Enable(ids.images, true);
    const bool images = m_view.GetCheck(ids.images) != 0;
    // With Images ticked the choices are on. With it clear, DisablesChoices switches them off,
    // KeepsScopeChoice enables only Full and Sections and leaves the section checks alone, and
    // another setting changes nothing further.
    if (images || m_traits.imagesOff == ImagesOff::DisablesChoices) {
        for (int id : m_traits.sectionChecks)
            m_view.Enable(id, images);
        if (bScope) {
            m_view.Enable(ids.full, images);
            m_view.Enable(ids.sections, images);
        }
    } else if (bScope && m_traits.imagesOff == ImagesOff::KeepsScopeChoice) {
        m_view.Enable(ids.full, true);
        m_view.Enable(ids.sections, true);
    }
}

// Reads the controls first, because all that follows depends on the new m_nMode. OnDeleteList
// comes after ShowModeTexts, so pane 1 ends on "Idle" and not on the prompt of the mode.
void PageCore::OnModeChanged() {
    if (Busy())
        return;
    UpdateData(true);
    m_view.Show(m_traits.ids.hint, false);
    m_bSearching = 0;
    m_shell.SetBusy(false);
    EnableDownloadActions(true);
    SetSearchFieldsReadOnly(m_nMode != 0);
    ShowModeTexts();
    OnDeleteList();
    UpdateData(false);
}

// Passing true switches the three buttons off, passing false switches them on.
void PageCore::EnableDownloadActions(bool bDisable) {
    for (int id : {m_traits.ids.download, m_traits.ids.retry, m_traits.ids.stop})
        m_view.Enable(id, !bDisable);
}

void PageCore::OnChangeSearchTerms() {
    if (Busy())
        return;
    UpdateData(true);
    m_view.Enable(m_traits.ids.reset, true);
    m_view.Enable(m_traits.ids.search, true);
    // Next would fetch a further page for the edited terms and add it to the results of the old
    // ones, so an edit takes it away.
    m_view.Enable(m_traits.ids.next, false);
    for (int id : m_traits.idleOnTermChange)
        m_view.Enable(id, false);
    // Empty fields leave nothing to search or to reset. Terms that are present but not searchable
    // lose only Search, so Reset can still clear them.
    if (AllSearchFieldsEmpty()) {
        m_view.Enable(m_traits.ids.search, false);
        m_view.Enable(m_traits.ids.reset, false);
    } else if (!TermsSearchable()) {
        m_view.Enable(m_traits.ids.search, false);
    }
}

// --- List clicks and download options ------------------------------------------------------

void PageCore::OnClickResultList() {
    // A click here means a new download. The mark has to be cleared before OnFormatChanged, which
    // picks its prompt and button by it.
    m_bRetryOffered = 0;
    ClearDownloadSelection();
    if (Busy()) {
        ClearResultSelection();
        return;
    }
    if (m_view.SelectedRows(m_traits.ids.resultList).empty())
        return;
    m_view.Enable(m_traits.ids.download, true);
    if (m_traits.retryButtonFollowsClicks)
        m_view.Enable(m_traits.ids.retry, false);
    // Each click loads the saved options again, so ticks changed on the page since the last click
    // are replaced.
    ParseDownloadOptions(m_shell.Preference(m_traits.optionsKey, ""));
    UpdateData(false);
    OnFormatChanged();
    if (m_traits.promptAfterResultClick)
        SetStatusMessage(kClickDownload);
}

void PageCore::OnClickDownloadList() {
    // Both buttons go off before the checks, so a click that ends in one of the early returns
    // offers no action.
    if (m_traits.retryButtonFollowsClicks)
        m_view.Enable(m_traits.ids.retry, false);
    m_view.Enable(m_traits.ids.download, false);
    ClearResultSelection();
    if (Busy() || !m_traits.retriesFromDownloadList) {
        ClearDownloadSelection();
        return;
    }
    if (m_view.SelectedRows(m_traits.ids.downloadList).empty()) {
        if (m_traits.idleOnEmptyDownloadClick)
            SetStatusMessage("Idle");
        return;
    }
    if (RetryRefused())
        return;
    if (m_traits.retryButtonFollowsClicks)
        m_view.Enable(m_traits.ids.retry, true);
    // Set before OnFormatChanged, which would otherwise take the click for a new download and
    // offer DownLoad in place of Retry.
    m_bRetryOffered = 1;
    ParseDownloadOptions(m_shell.Preference(m_traits.optionsKey, ""));
    UpdateData(false);
    OnFormatChanged();
    SetStatusMessage("Retry......?");
}

// Brings the option controls into line with the Images tick. With images the decision passes to
// OnScopeChanged; without them there is no scope or section to choose, so those controls go off
// and the section ticks are cleared.
void PageCore::OnFormatChanged() {
    UpdateData(true);
    for (const auto* boxes : {&m_traits.formatStatusBoxes, &m_traits.sectionStatusBoxes}) {
        for (int id : *boxes)
            m_view.SetText(id, "");
    }
    m_view.Enable(m_traits.ids.images, true);
    if (m_bImages) {
        OnScopeChanged();
        m_view.Enable(m_traits.ids.full, true);
        if (m_traits.formatEnablesSectionsChoice)
            m_view.Enable(m_traits.ids.sections, true);
        return;
    }
    // A selected row in the download list stands for a retry, so DownLoad is offered only when
    // there is none.
    if (m_view.SelectedRows(m_traits.ids.downloadList).empty() && CanDownloadNow())
        m_view.Enable(m_traits.ids.download, true);
    m_view.Enable(m_traits.ids.full, false);
    m_view.Enable(m_traits.ids.sections, false);
    SetSections(false, 0);
    SetStatusMessage(m_bRetryOffered ? kRetryText : kClickDownload);
    if (m_traits.rewritesOptionControls)
        UpdateData(false);
}

// Scope 1 is a choice of sections, which opens the checks and leaves the prompt and button to
// OnSectionsChosen. Scope 0 is the whole document, which needs no further choice and can be
// offered at once.
void PageCore::OnScopeChanged() {
    UpdateData(true);
    if (m_nScope == 1) {
        EnableSectionChoice();
        OnSectionsChosen();
        return;
    }
    SetStatusMessage(m_bRetryOffered ? kRetryText : kClickDownload);
    if (m_bRetryOffered && m_traits.retryButtonFollowsClicks)
        m_view.Enable(m_traits.ids.retry, true);
    // A whole document is every section on some offices, none on the others.
    SetSections(false, m_traits.wholeDocumentTicksAllSections ? 1 : 0);
    if (!m_bRetryOffered) {
        const bool can = CanDownloadNow();
        // An office without downloadFollowsTarget has the button switched on here but not off:
        // when nothing can be downloaded it keeps its present state.
        if (can || m_traits.downloadFollowsTarget)
            m_view.Enable(m_traits.ids.download, can);
    }
    if (m_traits.rewritesOptionControls)
        UpdateData(false);
}

void PageCore::OnSectionChanged() {
    UpdateData(true);
    // The same ticks serve a new download and a retry, so the button to switch is chosen first. No
    // tick means no action; a retry needs only a tick, while a download also needs CanDownloadNow.
    const int action = m_bRetryOffered ? m_traits.ids.retry : m_traits.ids.download;
    if (!AnySectionTicked()) {
        m_view.Enable(action, false);
        SetStatusMessage(kPartialText);
    } else {
        m_view.Enable(action, m_bRetryOffered || CanDownloadNow());
        SetStatusMessage(m_bRetryOffered ? kRetryText : ReadyPrompt());
    }
    if (m_traits.rewritesOptionControls)
        UpdateData(false);
}

// The option handlers offer DownLoad in Search mode whether or not a result row is selected;
// DownLoad with none queues nothing and says so.
bool PageCore::CanDownloadNow() const {
    return m_nMode == 0;
}

std::string PageCore::ReadyPrompt() const {
    return kClickDownload;
}

void PageCore::TrimSearchFields() {
    for (std::string* term : SearchTerms())
        *term = Trim(*term);
}

// Trims copies, so it can run while the user is typing without changing the terms;
// TrimSearchFields changes them when the search starts.
bool PageCore::AllSearchFieldsEmpty() {
    const auto terms = SearchTerms();
    return std::all_of(terms.begin(), terms.end(), [](const std::string* t) { return Trim(*t).empty(); });
}

void PageCore::ClearSearchTerms() {
    for (std::string* term : SearchTerms())
        term->clear();
}

// The example is shown until a search has left rows or an error; after that the hint points to
// Reset.
void PageCore::ShowSearchHint(const std::string& example) {
    if (Busy()) {
        m_view.Show(m_traits.ids.hint, false);
        m_view.Enable(m_traits.ids.hint, false);
        return;
    }
    const bool searched = m_view.RowCount(m_traits.ids.resultList) > 0 || State().m_bError;
    ShowHint(searched ? kResetHint : example);
}

void PageCore::ShowIdleBoxes(const char* idleSection) {
    for (int id : m_traits.formatStatusBoxes)
        m_view.SetText(id, "");
    for (int id : m_traits.sectionStatusBoxes)
        m_view.SetText(id, idleSection);
}

// Marks what the next download will fetch. The first format box is queued in every case and the
// last one only with images; an office with a single box uses it for both.
void PageCore::ShowQueuedBoxes(const char* idleSection) {
    ShowIdleBoxes(idleSection);
    const auto& format = m_traits.formatStatusBoxes;
    if (format.empty())
        return;
    m_view.SetText(format.front(), "Queued..");
    if (!m_bImages)
        return;
    m_view.SetText(format.back(), "Queued..");
    // Where Full ticks every section, Full queues every section too.
    const bool whole = m_traits.wholeDocumentTicksAllSections;
    for (size_t s = 0; s < m_traits.sectionStatusBoxes.size(); ++s) {
        // Box s belongs to section flag s, so the two lists must keep the same order. With scope 1
        // and sections 0 and 2 ticked, boxes 0 and 2 become "Queued..".
        const bool ticked = *SectionFlag(static_cast<int>(s)) != 0;
        if (whole ? (m_nScope == 0 || ticked) : (m_nScope == 1 && ticked))
            m_view.SetText(m_traits.sectionStatusBoxes[s], "Queued..");
    }
}

// Moves the shared choices between controls and members: save true reads the controls, save false
// writes them. Call it with true before using a member the user can change, and with false after
// changing one in code.
void PageCore::ExchangeCommonData(bool save) {
    const PageControls& ids = m_traits.ids;
    const auto terms = SearchTerms();
    // An office may list fewer fields than terms or the reverse; only the pairs both sides have
    // are exchanged, so neither list is read past its end.
    const size_t fields = std::min(terms.size(), m_traits.searchFields.size());
    if (save) {
        for (size_t i = 0; i < fields; ++i)
            *terms[i] = m_view.GetText(m_traits.searchFields[i]);
        m_nMode = m_view.GetCheck(ids.downloadMode) ? 1 : 0;
        for (size_t s = 0; s < m_traits.sectionChecks.size(); ++s)
            *SectionFlag(static_cast<int>(s)) = m_view.GetCheck(m_traits.sectionChecks[s]) ? 1 : 0;
        // Only the Sections button is read, so scope 0 also stands for neither button being
        // chosen.
        m_nScope = m_view.GetCheck(ids.sections) ? 1 : 0;
        m_bImages = m_view.GetCheck(ids.images) ? 1 : 0;
        return;
    }
    for (size_t i = 0; i < fields; ++i) {
        if (m_view.GetText(m_traits.searchFields[i]) != *terms[i])
            m_view.SetText(m_traits.searchFields[i], *terms[i]);
    }
    m_view.SetCheck(ids.searchMode, m_nMode == 0);
    m_view.SetCheck(ids.downloadMode, m_nMode != 0);
    for (size_t s = 0; s < m_traits.sectionChecks.size(); ++s)
        m_view.SetCheck(m_traits.sectionChecks[s], *SectionFlag(static_cast<int>(s)));
    m_view.SetCheck(ids.full, m_nScope == 0);
    m_view.SetCheck(ids.sections, m_nScope == 1);
    m_view.SetCheck(ids.images, m_bImages);
    m_view.SetCheck(ids.html, 1);
}

// Writes the choices in the form ReadImagesAndScope reads. No images gives "IMN" whatever else is
// ticked, the whole document gives "IMY", and chosen sections give "IMY-FUN" followed by the token
// of each ticked one in the order passed.
std::string PageCore::BuildOptions(std::initializer_list<std::pair<int, const char*>> sectionTokens) const {
    if (!m_bImages)
        return "IMN";
    std::string out = "IMY";
    if (m_nScope == 1) {
        out += "-FUN";
        for (const auto& [ticked, token] : sectionTokens) {
            if (ticked)
                out += token;
        }
    }
    return out;
}

// Reads images and scope from the saved options and returns true only if the caller still has to
// read the section ticks. "IMY-FUN" gives scope 1 and true; "IMY" gives scope 0 and false. "IMN"
// gives false and sets scope 0 unless keepScopeWithoutImages is set. On false the section flags
// are cleared here. The marks are found anywhere in the text, so a section token must not contain
// "IMY" or "FUN".
bool PageCore::ReadImagesAndScope(const std::string& options, bool keepScopeWithoutImages) {
    m_strDownloadOptions = options;
    m_bImages = options.find("IMY") != std::string::npos ? 1 : 0;
    if (m_bImages)
        m_nScope = options.find("FUN") != std::string::npos ? 1 : 0;
    else if (!keepScopeWithoutImages)
        m_nScope = 0;
    if (m_bImages && m_nScope == 1)
        return true;
    for (size_t s = 0; s < m_traits.sectionChecks.size(); ++s)
        *SectionFlag(static_cast<int>(s)) = 0;
    return false;
}

void PageCore::ShowHint(const std::string& text) {
    m_strHint = text;
    m_view.SetText(m_traits.ids.hint, text);
    m_view.Enable(m_traits.ids.hint, !text.empty());
    m_view.Show(m_traits.ids.hint, !text.empty());
}

bool PageCore::AnySectionTicked() {
    for (size_t s = 0; s < m_traits.sectionChecks.size(); ++s) {
        if (*SectionFlag(static_cast<int>(s)))
            return true;
    }
    return false;
}

// Changes the check box and its member together; if only one changed, the next UpdateData would
// undo it in one direction or the other.
void PageCore::SetSections(bool enable, int ticked) {
    for (size_t s = 0; s < m_traits.sectionChecks.size(); ++s) {
        m_view.Enable(m_traits.sectionChecks[s], enable);
        m_view.SetCheck(m_traits.sectionChecks[s], ticked);
        *SectionFlag(static_cast<int>(s)) = ticked;
    }
}

// --- Search --------------------------------------------------------------------------------

void PageCore::OnSearch() {
    if (Busy())
        return;
    UpdateData(true);
    m_view.Show(m_traits.ids.hint, false);
    TrimSearchFields();
    // The fields stay locked after the search, so Next works with the terms of the first page.
    // ResetForm opens them again, also through OnReset just below when the terms are empty.
    SetSearchFieldsReadOnly(true);
    if (AllSearchFieldsEmpty()) {
        // The message has to follow OnReset, which leaves its own text in the same pane.
        OnReset();
        SetStatusMessage("Insufficient Search conditions. Please enter the Search Terms");
        return;
    }
    // A new first page: the list and the hits start again together.
    m_view.ClearList(m_traits.ids.resultList);
    ClearHits();
    CopyChoicesToEngine();
    EngineState& e = State();
    // The paging starts as page 1 of 1. BeginSearchUI also takes page 1 as the sign of a new
    // search when it sets its texts, so this has to come before the BusyScope.
    e.m_bLastPage = 0;
    e.m_nCurrentPage = 1;
    e.m_nPageCount = 1;
    {
        BusyScope busy(*this, BusyScope::Kind::Search);
        const size_t before = HitCount();
        if (!RunSearch()) {
            ShowResultStatus(e.m_nErrorCode);
        } else {
            // "Idle" is set before the list is filled, so that FillResultList can replace it with
            // its message for an empty result.
            ShowResultStatus(0);
            FillResultList(before);
        }
    }
    UpdateData(false);
}

void PageCore::OnNext() {
    if (Busy())
        return;
    UpdateData(true);
    m_view.Show(m_traits.ids.hint, false);
    EngineState& e = State();
    const int total = e.m_nTotalResults;
    // Announces the range to come, cut off at the total. With results 1 to 25 of 40 shown and 25
    // to a page, it reads 26 ----> 40 out of 40.
    SetStatusMessage(" Searching Results: " + std::to_string(e.m_nFirstResult + m_nResultsPerPage) +
                     " ----> " + std::to_string(std::min(e.m_nLastResult + m_nResultsPerPage, total)) +
                     " out of " + std::to_string(total));
    // Raised before the BusyScope, so that BeginSearchUI does not see page 1 and leaves the range
    // text standing. A failed search takes the step back below, so Next can ask for the same page
    // again.
    e.m_nCurrentPage += 1;
    CopyChoicesToEngine();
    {
        BusyScope busy(*this, BusyScope::Kind::Search);
        const size_t before = HitCount();
        if (RunSearch()) {
            FillResultList(before);
            SetStatusMessage("Idle");
        } else {
            e.m_nCurrentPage -= 1;
            ShowResultStatus(e.m_nErrorCode);
        }
    }
    // Done after the block, so this title replaces the one FillResultList set. With 1200 results
    // and a maximum of 500 it says that all 500 are displayed; with 300 it says 300.
    if (!e.m_bError && (e.m_bLastPage || e.m_nCurrentPage >= e.m_nPageCount)) {
        if (e.m_nTotalResults > m_nMaxResults)
            SetStatusTitle(
                FormatInt("Search Complete. Displaying all %d results( Maximum allowed).", m_nMaxResults));
        else
            SetStatusTitle(FormatInt("Search Complete. Displaying all %d results.", e.m_nTotalResults));
        SetStatusMessage("Idle");
    }
}

void PageCore::OnStopSearch() {
    if (!m_bSearching)
        return;
    // Only the transfer is stopped here; the search routine that waits for it unlocks the
    // page once it has returned.
    m_downloader.Abort();
    // Read once the search routine has returned: it selects the status text, keeps Search and Next
    // off and makes EndSearchUI call AfterSearchStopped.
    m_bSearchAborted = 1;
    m_view.Enable(m_traits.ids.stopSearch, false);
}

// Locks the page for a search. m_bSearching has to be set before the button updates below, which
// use it to offer the search's Stop and withhold the download's. An earlier stop is forgotten
// here, so it cannot mark this search as stopped.
void PageCore::BeginSearchUI() {
    m_shell.LockOtherTabs(m_traits.office, true);
    ClearResultSelection();
    ClearDownloadSelection();
    m_shell.SearchAnimation(true);
    m_bSearching = 1;
    m_shell.SetBusy(true);
    m_bSearchAborted = 0;
    if (State().m_nCurrentPage == 1) {
        SetStatusMessage("Searching the " + m_traits.officeWord + " Database........Please Wait.....");
        SetStatusTitle(m_traits.searchTitle);
    }
    LockForOperation(true);
    UpdateSearchButtons(true);
    UpdateDownloadButtons(true);
    EnableOptionControls(true, true);
}

void PageCore::EndSearchUI() {
    m_shell.LockOtherTabs(m_traits.office, false);
    m_shell.SearchAnimation(false);
    // Cleared before the buttons are updated, because UpdateDownloadButtons keeps the delete
    // button off while a search is marked as running.
    m_bSearching = 0;
    LockForOperation(false);
    UpdateSearchButtons(false);
    UpdateDownloadButtons(false);
    m_shell.SetBusy(false);
    if (m_bSearchAborted)
        AfterSearchStopped();
}

void PageCore::FillResultList(size_t firstNewHit) {
    // An office may show no row for a number its server left out, so the rows are counted: a
    // list without a row holds no hit, however many numbers the pages announced.
    const int rowsBefore = m_view.RowCount(m_traits.ids.resultList);
    // Only hits from firstNewHit on get a row, so the rows of earlier pages stay as they are.
    for (size_t i = firstNewHit; i < HitCount(); ++i)
        FillResultRow(static_cast<int>(i));
    const int rows = m_view.RowCount(m_traits.ids.resultList);
    if (rows == 0) {
        SetStatusMessage("No patents have matched your query");
        return;
    }
    // Scrolls to the end of the new page, but not past the last row. With 25 rows before and 25 to
    // a page the aim is row 49; if the list now holds 40 rows it is row 39.
    m_view.EnsureVisible(m_traits.ids.resultList, std::min(rows - 1, m_nResultsPerPage + rowsBefore - 1));
    // The numbers are the page's own, as the engine read them, not a count of the rows shown.
    const EngineState& e = State();
    SetStatusTitle("Currently Displaying Results: " + std::to_string(e.m_nFirstResult) + " -- " +
                   std::to_string(e.m_nLastResult) + " out of " + std::to_string(e.m_nTotalResults));
}

// --- Download ------------------------------------------------------------------------------

void PageCore::OnDownload() {
    if (Busy())
        return;
    UpdateData(true);
    // Refused before the BusyScope, so the page is not locked and the queue stays as it was.
    if (const std::string refusal = DownloadRefusal(); !refusal.empty()) {
        SetStatusMessage(refusal);
        m_view.Enable(m_traits.ids.download, false);
        return;
    }
    // Forgets the files of the previous download, so that after a failure these entries do not
    // still name an older document.
    m_shell.SetLastFile(LastFile::Document, {});
    for (LastFile html : m_traits.htmlFiles)
        m_shell.SetLastFile(html, {});
    CopyChoicesToEngine();
    {
        BusyScope busy(*this, BusyScope::Kind::Download);
        // A retry works on a row that is already in the queue, so nothing is queued or listed
        // again.
        if (!m_bRetry) {
            QueueSelection();
            FillDownloadList();
            m_view.Refresh(m_traits.ids.downloadList);
        }
        RunDownload();
    }
    UpdateData(false);
}

void PageCore::OnStopDownload() {
    // StartRow sets this flag, so Stop has no effect until the first row has begun.
    if (!m_bDownloading)
        return;
    // The engine is still waiting for the transfer; it ends the row and the page unlocks
    // when the download routine has returned.
    m_downloader.Abort();
    State().m_bAborted = 1;
    // Set along with m_bAborted so that EndDownloadUI does not treat the stopped download as a
    // success.
    State().m_bError = 1;
    m_view.Enable(m_traits.ids.stop, false);
    SetSectionStatus(false, false);
    if (!m_traits.abortedRowText.empty())
        SetRowText(State().m_nCurrentRow, m_traits.abortedRowText);
}

void PageCore::OnRetry() {
    if (Busy())
        return;
    m_view.Enable(m_traits.ids.retry, false);
    // Tells OnDownload to keep the queue as it is; EndDownloadUI clears it. The row is noted
    // before OnDownload starts, since the end of a download clears the selection in the list.
    m_bRetry = 1;
    m_nRetryRow = m_view.FocusedRow(m_traits.ids.downloadList);
    OnDownload();
}

void PageCore::OnDeleteList() {
    if (Busy())
        return;
    m_view.ClearList(m_traits.ids.downloadList);
    m_view.Refresh(m_traits.ids.downloadList);
    // Goes together with the list: row n shows m_queue[n], and FillDownloadList counts the rows to
    // find the first new item.
    m_queue.clear();
    for (int id : {m_traits.ids.deleteList, m_traits.ids.retry, m_traits.ids.stop})
        m_view.Enable(id, false);
    if (m_traits.deleteListDisablesDownload)
        m_view.Enable(m_traits.ids.download, false);
    ClearStatusBoxes();
    SetStatusMessage("Idle");
}

void PageCore::ClearStatusBoxes() {
    if (!m_traits.deleteListKeepsFormatBoxes) {
        for (int id : m_traits.formatStatusBoxes)
            m_view.SetText(id, "");
    }
    for (int id : m_traits.sectionStatusBoxes)
        m_view.SetText(id, "");
}

// Adds rows for the items queued since the last call and notes their range, end excluded. With 3
// rows shown and 5 items queued the range is 3 to 5, so rows 3 and 4 are filled. With nothing new
// both ends are equal and only the message appears. The minimum keeps the start from passing the
// end.
void PageCore::FillDownloadList() {
    m_nEndQueueRow = static_cast<int>(m_queue.size());
    m_nFirstQueueRow = std::min(m_view.RowCount(m_traits.ids.downloadList), m_nEndQueueRow);
    if (m_nFirstQueueRow >= m_nEndQueueRow) {
        SetStatusMessage("No patentsSelected");
        return;
    }
    for (int row = m_nFirstQueueRow; row < m_nEndQueueRow; ++row) {
        FillDownloadRow(row, m_queue[static_cast<size_t>(row)]);
        m_view.SetCell(m_traits.ids.downloadList, row, m_traits.progressColumn, "Idle");
    }
}

void PageCore::FillDownloadRow(int row, const DownloadItem& item) {
    m_view.SetCell(m_traits.ids.downloadList, row, 0, std::to_string(row + 1));
    m_view.SetCell(m_traits.ids.downloadList, row, 1, item.strNumber);
}

// Locks the page for a download. It leaves m_bDownloading alone; StartRow sets that when a row
// really begins.
void PageCore::BeginDownloadUI() {
    // A stopped search earlier must not colour this download's texts.
    m_bSearchAborted = 0;
    m_shell.LockOtherTabs(m_traits.office, true);
    m_shell.DownloadAnimation(true);
    UpdateDownloadButtons(true);
    LockForOperation(true);
    EnableOptionControls(true, true);
    if (m_nMode != 0)
        SetStatusTitle(m_traits.downloadTitle);
}

// Unlocks the page and ends retry mode, so the next DownLoad queues the selection again.
// AfterDownloadSucceeded comes last, when the page is already free, and only if the engine
// reported no error.
void PageCore::EndDownloadUI() {
    ClearResultSelection();
    ClearDownloadSelection();
    m_shell.LockOtherTabs(m_traits.office, false);
    m_shell.DownloadAnimation(false);
    m_bDownloading = 0;
    UpdateDownloadButtons(false);
    LockForOperation(false);
    m_shell.SetBusy(false);
    m_bRetry = 0;
    m_bRetryOffered = 0;
    if (!State().m_bError)
        AfterDownloadSucceeded();
}

void PageCore::ClearResultSelection() {
    m_view.ClearSelection(m_traits.ids.resultList);
}

void PageCore::ClearDownloadSelection() {
    m_view.ClearSelection(m_traits.ids.downloadList);
}

// --- EngineHost ----------------------------------------------------------------------------

void PageCore::SetRowText(int row, std::string_view text) {
    m_view.SetCell(m_traits.ids.downloadList, row, m_traits.progressColumn, text);
    m_view.Refresh(m_traits.ids.downloadList);
}

void PageCore::StartRow(int row, std::string_view number, std::string_view progress) {
    SetStatusMessage(" Downloading  " + std::string(number));
    SetRowText(row, progress);
    m_view.EnsureVisible(m_traits.ids.downloadList, row);
    SetSectionStatus(true, false);
    // From here on OnStopDownload acts, and the button update below offers Stop.
    m_bDownloading = 1;
    m_shell.SetBusy(true);
    UpdateDownloadButtons(true);
}

void PageCore::SetBoxText(int box, std::string_view text) {
    m_view.SetText(box, text);
}

// Grows the list as needed and ignores a negative section. Storing section 3 in an empty list
// makes four entries, of which 0 to 2 are empty paths.
void PageCore::SetSectionFile(int section, const std::filesystem::path& file) {
    if (section < 0)
        return;
    if (static_cast<size_t>(section) >= m_sectionFiles.size())
        m_sectionFiles.resize(static_cast<size_t>(section) + 1);
    m_sectionFiles[static_cast<size_t>(section)] = file;
}

// An empty path means no file, whether the section was skipped, lies past the end or is negative.
std::filesystem::path PageCore::SectionFile(int section) const {
    if (section < 0 || static_cast<size_t>(section) >= m_sectionFiles.size())
        return {};
    return m_sectionFiles[static_cast<size_t>(section)];
}

// Sets the folder and the delivery mode for the fetches that follow, so it has to run before them.
// With bPatentFolder they save files in a folder named after the document, and for "123" with
// extension ".pdf" the page mask is "123--*.pdf". Otherwise they deliver text and the folder is
// "Temp". False means that the name was refused or there is no folder to use.
bool PageCore::PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) {
    // An empty name would make the office folder itself the patent folder, and "." or ".." a
    // folder above it: files named after the patent would land beside the other patents.
    if (bPatentFolder && (documentName.empty() || documentName == "." || documentName == ".."))
        return false;
    m_downloader.m_bSaveToFile = bPatentFolder ? 1 : 0;
    const auto office = m_shell.SaveDir() / m_traits.subfolder;
    if (bPatentFolder) {
        const std::string name(documentName);
        m_folder = office / name;
        m_shell.SetLastFile(LastFile::PatentFolder, m_folder);
        m_shell.SetLastFile(LastFile::PageFileMask, m_folder / (name + "--*" + m_traits.pageExtension));
    } else {
        m_folder = office / "Temp";
    }
    m_downloader.m_strFolder = m_folder.string();
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // The folder itself is tested, because create_directories also returns false when it already
    // existed.
    return std::filesystem::is_directory(m_folder, ec);
}

FetchReply PageCore::Fetch(const FetchRequest& request) {
    return RunFetch(m_downloader, request);
}

int PageCore::TrashFiles(const std::filesystem::path& folder, std::string_view prefix,
                         std::string_view extension) {
    return m_shell.DeleteFiles(folder, prefix, extension);
}

bool PageCore::OpenPatentFile(const std::filesystem::path& file, bool quiet) {
    return m_shell.OpenPatentFile(file, quiet);
}

std::string PageCore::Preference(std::string_view name, std::string_view fallback) const {
    return m_shell.Preference(name, fallback);
}

void PageCore::SetLastFile(LastFile which, const std::filesystem::path& file) {
    m_shell.SetLastFile(which, file);
}

std::filesystem::path PageCore::GetLastFile(LastFile which) const {
    return m_shell.GetLastFile(which);
}

} // namespace offices
