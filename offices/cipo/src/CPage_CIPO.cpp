/*
 * Drives the CIPO page: PageCore carries the common dialog work and is steered by the traits built
 * in CipoTraits and by the methods defined here. User input moves from the controls into member
 * fields through UpdateData; SearchTerm, Choices and CopyChoicesToEngine then pass it on towards
 * the engine. Results travel the other way, from the engine's hits into the list through
 * FillResultRow and into the download queue through QueueSelection. Sections are addressed by one
 * index throughout, shared by the flags, the status boxes and the option tokens.
 */
#include "cipo/CPage_CIPO.h"

#include "offices/UrlText.h"
#include "shell/CodeTables.h"

#include <algorithm>
#include <system_error>

using namespace cipo;

namespace {

// The match is exact, case included. Text that is not in the list gives 0, the same as the first
// item, and index 0 is what AllSearchFieldsEmpty takes as no country chosen.
int CountryIndex(const std::string& item) {
    const auto& items = codes::kCipoCountryItems;
    for (size_t i = 0; i < items.size(); ++i) {
        if (item == items[i])
            return static_cast<int>(i);
    }
    return 0;
}

// Runs while the PageCore base is being constructed, before the page's own members exist, so it
// can draw on constants only.
offices::OfficeTraits CipoTraits() {
    offices::OfficeTraits t;
    t.office = CPage_CIPO::kOffice;
    t.officeWord = CPage_CIPO::kOfficeWord;
    t.subfolder = "CIPO";
    t.pageExtension = ".pdf";
    t.progressColumn = 2;
    t.resultsPerPage = kResultsPerPage;
    t.maxResults = kMaxResults;
    t.searchTitle = "CIPO------------->Search";
    t.downloadTitle = "CIPO------------->DownLoad";
    // The result texts come from the engine (ShowResultStatus): their spacing is the office's own.
    t.htmlFiles = {offices::LastFile::CipoAbstractHtml, offices::LastFile::CipoClaimsHtml};
    t.downloadPrompt = "Enter Patent Number. Click Download";
    t.startModeKey = "SD_C";
    t.optionsKey = "DL_C";
    t.abortedRowText = "Aborted";
    t.ids = {IDC_RESULTS,     IDC_DOWNLOADS,   IDC_SEARCH,        IDC_NEXT,     IDC_RESET,
             IDC_STOP_SEARCH, IDC_STOP,        IDC_DOWNLOAD,      IDC_RETRY,    IDC_DELETE_LIST,
             IDC_HINT,        IDC_IMAGES,      IDC_FULL,          IDC_SECTIONS, IDC_SEARCH_ALL,
             IDC_PREFERENCES, IDC_SEARCH_MODE, IDC_DOWNLOAD_MODE, IDC_HTML};
    t.searchFields.assign(kSearchFieldIds.begin(), kSearchFieldIds.end());
    t.sectionChecks.assign(kSectionCheckIds.begin(), kSectionCheckIds.end());
    t.formatStatusBoxes = {IDC_HTML_STATUS, IDC_IMAGES_STATUS};
    t.sectionStatusBoxes.assign(kSectionStatusIds.begin(), kSectionStatusIds.end());
    // Three of these, the patent number, Search All and Retry, are named in disabledAtStart as
    // well, so each needs both showing and enabling before it can be used.
    t.hiddenAtStart = {IDC_DOWNLOAD_MODE, IDC_PATENT_NUMBER, IDC_SEARCH_ALL, IDC_RETRY};
    t.disabledAtStart = {IDC_SEARCH,      IDC_NEXT,   IDC_SEARCH_ALL, IDC_STOP_SEARCH, IDC_RESET,
                         IDC_DELETE_LIST, IDC_STOP,   IDC_DOWNLOAD,   IDC_RETRY,       IDC_PATENT_NUMBER,
                         IDC_HTML,        IDC_IMAGES, IDC_FULL,       IDC_SECTIONS};
    t.idleOnTermChange = {IDC_SEARCH_ALL, IDC_DOWNLOAD};
    t.modeControls = {IDC_SEARCH_MODE};
    // With Images off the section checks and the scope radios keep their state.
    t.imagesOff = offices::ImagesOff::LeavesChoices;
    t.resetEmptiesListFirst = true;
    // Delete List leaves the HTML and images boxes with their last text.
    t.deleteListKeepsFormatBoxes = true;
    t.deleteListDisablesDownload = true;
    t.retryButtonFollowsClicks = true;
    t.idleOnEmptyDownloadClick = true;
    // Full downloads every section, so every section is ticked.
    t.wholeDocumentTicksAllSections = true;
    t.rewritesOptionControls = true;
    return t;
}

} // namespace

CPage_CIPO::CPage_CIPO(offices::PageView& view, offices::OfficeShell& shell)
    : PageCore(view, shell, CipoTraits()) {
    m_nMode = 1; // replaced by the start mode in ApplyPreferences
    m_downloader.m_bCIPO = 1;
}

// Both overloads must keep the same order: SearchTerm looks a field up by its position in the
// const one, while SearchTerms returns the writable pointers from this one.
std::array<std::string*, 11> CPage_CIPO::Fields() {
    return {&m_strAnyText,   &m_strTitle, &m_strAbstract,  &m_strInventor, &m_strIntlPubNumber, &m_strClaims,
            &m_strApplicant, &m_strOwner, &m_strPctNumber, &m_strIpcClass, &m_strCpcClass};
}

// The position is the field number SearchTerm accepts: 0 is the any-text term, 9 the IPC class, 10
// the CPC class.
std::array<const std::string*, 11> CPage_CIPO::Fields() const {
    return {&m_strAnyText,   &m_strTitle, &m_strAbstract,  &m_strInventor, &m_strIntlPubNumber, &m_strClaims,
            &m_strApplicant, &m_strOwner, &m_strPctNumber, &m_strIpcClass, &m_strCpcClass};
}

// Maps a section index to its tick flag, from 0 for the cover to 5 for the last one. The order
// must agree with kSections and kSectionStatusIds, which are indexed with the same number
// elsewhere in this class. The index has to lie between 0 and kSectionCount - 1.
int* CPage_CIPO::SectionFlag(int section) {
    int* flags[kSectionCount] = {&m_bCoverSection,       &m_bAbstractSection, &m_bClaimsSection,
                                 &m_bDescriptionSection, &m_bDrawingsSection, &m_bRepSection};
    return flags[section];
}

// The cast only lets the const version reuse the table above; the flag is read and nothing is
// written through the pointer.
int CPage_CIPO::SectionFlag(int section) const {
    return *const_cast<CPage_CIPO*>(this)->SectionFlag(section);
}

// --- Dialog data ------------------------------------------------------------------------

void CPage_CIPO::UpdateData(bool save) {
    ExchangeCommonData(save);
    if (save) {
        // The index is kept rather than the text, because SearchTerm passes the country on as a
        // number.
        m_nInventorCountry = CountryIndex(m_view.GetText(IDC_COUNTRY));
        // Set after the common exchange, so HTML counts as chosen whatever the control says.
        // Choices reports it as true in the same way.
        m_bHtml = 1;
        return;
    }
    // The clamp serves the display only: an index of -1 shows item 0 while m_nInventorCountry
    // keeps its value. The item list must not be empty, since clamp needs an upper bound that is
    // not below 0.
    const int country =
        std::clamp(m_nInventorCountry, 0, static_cast<int>(codes::kCipoCountryItems.size()) - 1);
    // Written only when the text differs, so a control that already shows the right item is left
    // alone.
    if (m_view.GetText(IDC_COUNTRY) != codes::kCipoCountryItems[static_cast<size_t>(country)])
        m_view.SetText(IDC_COUNTRY, codes::kCipoCountryItems[static_cast<size_t>(country)]);
    m_view.SetText(IDC_HINT, m_strHint);
}

// --- Start ------------------------------------------------------------------------------

void CPage_CIPO::PrepareControls() {
    // Has to happen before ModeApplied, because CopyChoicesToEngine takes the engine's host from
    // this downloader member and would otherwise copy whatever it held before.
    m_downloader.m_strCipoHost = m_shell.Preference(kHostSetting, kDefaultHost);
}

// The number is cleared in the member and in the control together, so that the two cannot
// disagree.
void CPage_CIPO::ModeApplied() {
    CopyChoicesToEngine();
    m_strPatentNumber.clear();
    m_view.SetText(IDC_PATENT_NUMBER, "");
}

void CPage_CIPO::AfterInitDialog() {
    LockSecondaryFields();
}

void CPage_CIPO::AfterReset() {
    LockSecondaryFields();
}

// Sections chosen: the action waits for a ticked section; DownLoad keeps the state it had.
void CPage_CIPO::OnSectionsChosen() {
    const bool any = AnySectionTicked();
    // While a retry is on offer the ticks switch Retry on and off, and DownLoad is not touched.
    if (m_bRetryOffered) {
        m_view.Enable(IDC_RETRY, any);
        SetStatusMessage(any ? kRetryText : kPartialText);
    } else if (!any) {
        m_view.Enable(IDC_DOWNLOAD, false);
        SetStatusMessage(kPartialText);
    } else {
        // The prompt of an earlier retry click must not stay behind.
        SetStatusMessage(kClickDownload);
    }
    UpdateData(false);
}

// A mode other than 0 or 1 leaves m_nMode as it is, which is 1 from the constructor if nothing has
// changed it. Exactly one of the two buttons ends up checked, because both tests look at the same
// value.
void CPage_CIPO::ApplyStartMode(int mode, int) {
    if (mode == 0 || mode == 1)
        m_nMode = mode;
    m_view.SetCheck(IDC_SEARCH_MODE, m_nMode == 0);
    m_view.SetCheck(IDC_DOWNLOAD_MODE, m_nMode != 0);
}

// A width of 605 gives a sixth of 100, hence columns of 80, 120 and 405: the last one takes the
// remainder of the division. The first column is held at 0 once a sixth falls below 20.
std::array<int, 3> CPage_CIPO::ResultColumnWidths(int width) {
    const int sixth = width / 6;
    const int number = std::max(0, sixth - 20);
    const int patent = std::max(0, sixth + 20);
    return {number, patent, std::max(0, width - 2 * sixth)};
}

// A width of 805 gives 100, 200 and 505, so the rounding remainder again goes to the last column.
std::array<int, 3> CPage_CIPO::DownloadColumnWidths(int width) {
    const int eighth = width / 8;
    return {std::max(0, eighth), std::max(0, 2 * eighth), std::max(0, width - 3 * eighth)};
}

// --- Enabling ---------------------------------------------------------------------------

void CPage_CIPO::EnableNumberControls(bool enable) {
    m_view.Enable(IDC_PATENT_NUMBER, enable);
}

// The patent number and the country are not among the fields SearchTerms returns, so they are
// cleared here besides what the base clears.
void CPage_CIPO::ClearSearchTerms() {
    PageCore::ClearSearchTerms();
    m_strPatentNumber.clear();
    m_nInventorCountry = 0;
}

// The pointers lead into this page object and are valid only as long as it lives.
std::vector<std::string*> CPage_CIPO::SearchTerms() {
    const auto fields = Fields();
    return {fields.begin(), fields.end()};
}

// The country is disabled where the text fields turn read-only. Passing false opens each field in
// the list, including those that LockSecondaryFields closed.
void CPage_CIPO::SetSearchFieldsReadOnly(bool bReadOnly) {
    m_view.Enable(IDC_COUNTRY, !bReadOnly);
    for (int id : kSearchFieldIds)
        m_view.SetReadOnly(id, bReadOnly);
}

// Leaves Any Text as the one field open for typing, both after the start and after a reset.
void CPage_CIPO::LockSecondaryFields() {
    for (int id : kSearchFieldIds)
        m_view.SetReadOnly(id, id != IDC_ANY_TEXT);
}

// The inventor's country alone is a search condition too.
bool CPage_CIPO::AllSearchFieldsEmpty() {
    return m_nInventorCountry == 0 && PageCore::AllSearchFieldsEmpty();
}

// --- Search and download ------------------------------------------------------------------

void CPage_CIPO::CopyChoicesToEngine() {
    m_engine.m_nMode = m_nMode;
    m_engine.m_strHost = m_downloader.m_strCipoHost;
}

void CPage_CIPO::FillResultRow(int row) {
    // A row without a hit makes at() throw, so the caller must pass a row of the current hit list.
    // Rows count from 0 while the first column counts from 1.
    const auto& hit = m_engine.m_vecHits.at(static_cast<size_t>(row));
    m_view.SetCell(IDC_RESULTS, row, 0, std::to_string(row + 1));
    m_view.SetCell(IDC_RESULTS, row, 1, hit.number);
    m_view.SetCell(IDC_RESULTS, row, 2, hit.title);
}

void CPage_CIPO::QueueSelection() {
    auto rows = m_view.SelectedRows(IDC_RESULTS);
    // Sorting makes the queue follow the list from top to bottom, whatever order the view reports
    // the selection in.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        // Rows that have no hit behind them are skipped silently, unlike in FillResultRow.
        if (row >= 0 && static_cast<size_t>(row) < m_engine.m_vecHits.size())
            m_queue.push_back(DownloadItem{m_engine.m_vecHits[static_cast<size_t>(row)].number, "", "", ""});
    }
}

std::string CPage_CIPO::SearchTerm(int field) const {
    // The country is tested before the array lookup because it is not held as text; with no
    // country chosen the answer is "0", not an empty string.
    if (field == kCountryField)
        return std::to_string(m_nInventorCountry);
    const auto fields = Fields();
    // A number outside the field list gives an empty term instead of reading past the array.
    if (field < 0 || static_cast<size_t>(field) >= fields.size())
        return {};
    return offices::Trim(*fields[static_cast<size_t>(field)]);
}

offices::DownloadChoices CPage_CIPO::Choices() const {
    offices::DownloadChoices choices;
    choices.images = m_bImages != 0;
    choices.html = true;
    choices.sections = m_nScope == 1;
    // One entry is pushed for each section, even when the scope is not sections, so the position
    // in the vector is always the section index.
    for (int s = 0; s < kSectionCount; ++s)
        choices.section.push_back(SectionFlag(s) != 0);
    return choices;
}

void CPage_CIPO::OnSetfocusField(int fieldId) {
    // The country has no example text, so the hint is taken away instead of being filled.
    if (fieldId == IDC_COUNTRY) {
        m_view.Show(IDC_HINT, false);
        m_view.Enable(IDC_HINT, false);
        return;
    }
    ShowSearchHint(std::string("Example ===> ") + FieldExample(fieldId));
}

// Fields without a case of their own, IDC_ANY_TEXT among them, share the general phrase at the
// end.
const char* CPage_CIPO::FieldExample(int fieldId) {
    switch (fieldId) {
    case IDC_INVENTOR:
    case IDC_APPLICANT:
        return "John Smith";
    case IDC_CPC:
        return "352/82";
    case IDC_INTL_PUB_NUMBER:
        return "WO1992/007846";
    case IDC_IPC:
        return "H03K 5/00";
    case IDC_PCT_NUMBER:
        return "JP1991/001459 ";
    case IDC_OWNER:
        return "GTE Automatic Inc";
    default:
        return "virtual memory";
    }
}

// --- Options ----------------------------------------------------------------------------

std::string CPage_CIPO::BuildDownloadOptions() const {
    // Each text has to equal the section's optionToken in kSections plus "Y", or
    // ParseDownloadOptions would not find the choice again. The order is free, since that method
    // searches the whole string.
    return BuildOptions({{m_bAbstractSection, "-ABSY"},
                         {m_bClaimsSection, "-CLMY"},
                         {m_bCoverSection, "-COVY"},
                         {m_bDescriptionSection, "-DISY"},
                         {m_bDrawingsSection, "-DRWY"},
                         {m_bRepSection, "-REPY"}});
}

void CPage_CIPO::ParseDownloadOptions(const std::string& options) {
    // Without images the scope stays as it was.
    if (!ReadImagesAndScope(options, true))
        return;
    for (int s = 0; s < kSectionCount; ++s) {
        // A token that is not found clears the flag, so a section ticked earlier does not linger
        // after new options are read.
        const std::string token = std::string(kSections[static_cast<size_t>(s)].optionToken) + "Y";
        *SectionFlag(s) = options.find(token) != std::string::npos;
    }
}

// --- The engine's host ------------------------------------------------------------------

void CPage_CIPO::SetSectionStatus(bool bQueued, bool) {
    // The queued case is decided before the error flag is looked at, so an error left in the
    // engine does not change it.
    if (bQueued) {
        ShowQueuedBoxes(" ");
        return;
    }
    if (m_engine.m_bError) {
        ShowIdleBoxes(" ");
        return;
    }
    m_view.SetText(IDC_HTML_STATUS, "Queued..");
    // Without images these boxes keep their text. With images, a section reads as queued only if
    // the scope is 1 and it is ticked; in any other scope all the section boxes go blank.
    if (m_bImages) {
        m_view.SetText(IDC_IMAGES_STATUS, "Queued..");
        for (int s = 0; s < kSectionCount; ++s)
            m_view.SetText(kSectionStatusIds[static_cast<size_t>(s)],
                           m_nScope == 1 && *SectionFlag(s) ? "Queued.." : " ");
    }
}

void CPage_CIPO::ShowResultStatus(int code) {
    // The engine words the message, and the abort flag goes along because it can change the text
    // for the same code.
    SetStatusMessage(m_engine.ResultStatusText(code, m_bSearchAborted != 0));
}
