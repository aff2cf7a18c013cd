/*
 * Runs a search and download page for US patents and applications: it hands the form's values to
 * an engine and a downloader, starts them, and shows the outcome as rows, prompts and enabled
 * buttons. The members are the shared state. UpdateData(true) reads the controls into them,
 * UpdateData(false) writes them back, and CopyChoicesToEngine passes them on, so the form must be
 * read before the copy and the copy made before a search. In Download mode the typed number goes
 * from DownloadRefusal through m_strDocumentNumber into the queue; in Search mode QueueSelection
 * takes the numbers from the chosen rows.
 */
#include "uspto/CPage_USPTO.h"

#include "offices/UrlText.h"
#include "shell/CodeTables.h"
#include "shell/DownloadOptions.h"
#include "uspto/UsptoLists.h"

#include <algorithm>
#include <climits>

using namespace uspto;

namespace {

const char* const kNumberText = "Please Enter the Patent Number";
const char* const kSelectType = "Please Select the Patent Type";

// Both arrays keep the section order of SectionFlag: front page, drawings, specification, claims.
// Choices and BuildDownloadOptions list their flags in the same order, so a change of order has to
// be made in all these places.
const int kSectionChecks[kSectionCount] = {IDC_FRONT, IDC_DRAWINGS, IDC_SPEC, IDC_CLAIMS};
const int kSectionBoxes[kSectionCount] = {IDC_FRONT_STATUS, IDC_DRAWINGS_STATUS, IDC_SPEC_STATUS,
                                          IDC_CLAIMS_STATUS};

// A free function, because its result is an argument of the PageCore constructor, which runs
// before the members of CPage_USPTO exist.
offices::OfficeTraits UsptoTraits() {
    offices::OfficeTraits t;
    t.office = CPage_USPTO::kOffice;
    t.officeWord = CPage_USPTO::kOfficeWord;
    t.subfolder = "USPTO";
    t.pageExtension = ".tif";
    t.progressColumn = 2;
    t.resultsPerPage = 50;
    t.maxResults = INT_MAX; // no cap: pages follow the server's links
    t.searchTitle = "USPTO------------->Search";
    t.downloadTitle = "USPTO------------->DownLoad";
    t.downloadPrompt = "Select Patent Type, Enter Patent Number and then Click Download";
    t.startModeKey = "SD_U";
    t.startDatabaseKey = "S_U";
    t.optionsKey = "DL_U";
    t.abortedRowText = "DownLoad Aborted!!!!";
    t.ids = {IDC_RESULTS,     IDC_DOWNLOADS,   IDC_SEARCH,        IDC_NEXT,     IDC_RESET,
             IDC_STOP_SEARCH, IDC_STOP,        IDC_DOWNLOAD,      IDC_RETRY,    IDC_DELETE_LIST,
             IDC_HINT,        IDC_IMAGES,      IDC_ALL,           IDC_SECTIONS, IDC_SEARCH_ALL,
             IDC_PREFERENCES, IDC_MODE_SEARCH, IDC_MODE_DOWNLOAD, IDC_TEXT};
    t.searchFields = {IDC_TERM1, IDC_TERM2};
    t.sectionChecks.assign(std::begin(kSectionChecks), std::end(kSectionChecks));
    t.formatStatusBoxes = {IDC_TEXT_STATUS, IDC_IMAGES_STATUS};
    t.sectionStatusBoxes.assign(std::begin(kSectionBoxes), std::end(kSectionBoxes));
    t.hiddenAtStart = {IDC_SEARCH_ALL};
    t.disabledAtStart = {IDC_SEARCH,      IDC_NEXT, IDC_STOP_SEARCH, IDC_RESET, IDC_SEARCH_ALL,
                         IDC_DELETE_LIST, IDC_STOP, IDC_DOWNLOAD,    IDC_RETRY, IDC_TEXT,
                         IDC_IMAGES,      IDC_ALL,  IDC_SECTIONS,    IDC_NUMBER};
    t.idleOnTermChange = {IDC_SEARCH_ALL, IDC_DOWNLOAD};
    t.modeControls = {IDC_MODE_SEARCH, IDC_MODE_DOWNLOAD};
    t.resetEmptiesListFirst = true;
    t.deleteListDisablesDownload = true;
    t.retryButtonFollowsClicks = true;
    t.formatEnablesSectionsChoice = true;
    // In Download mode All turns DownLoad off while no number is typed.
    t.downloadFollowsTarget = true;
    return t;
}

} // namespace

CPage_USPTO::CPage_USPTO(offices::PageView& view, offices::OfficeShell& shell)
    : PageCore(view, shell, UsptoTraits()) {
    m_downloader.m_bUSPTO = 1;
}

// Gives a pointer to the page's own flag, so callers can both test and set it. The index is not
// checked: it must lie from 0 to kSectionCount - 1.
int* CPage_USPTO::SectionFlag(int section) {
    int* flags[kSectionCount] = {&m_bFront, &m_bDrawings, &m_bSpec, &m_bClaims};
    return flags[section];
}

// Fields count from 0 here, while OnSetfocusTerm counts them from 1. A number past the second
// field gives an empty term.
std::string CPage_USPTO::SearchTerm(int field) const {
    return field == 0 ? m_strTerm1 : field == 1 ? m_strTerm2 : std::string();
}

// Text is requested on every download, so html does not depend on a control. The four section
// flags are filled in even when the whole document is wanted; a reader must look at sections
// first.
offices::DownloadChoices CPage_USPTO::Choices() const {
    offices::DownloadChoices c;
    c.images = m_bImages != 0;
    c.html = true;
    c.sections = m_nScope == 1;
    c.section = {m_bFront != 0, m_bDrawings != 0, m_bSpec != 0, m_bClaims != 0};
    return c;
}

// The link goes with the hits because it continues that list. With it empty HasMorePages is false,
// and an engine search for page 2 or later stops with error 523.
void CPage_USPTO::ClearHits() {
    m_engine.m_vecHits.clear();
    m_engine.m_strNextLink.clear();
}

// The engine works on these copies, so a later change on the form does not reach it until this
// runs again.
void CPage_USPTO::CopyChoicesToEngine() {
    m_engine.m_nDatabase = m_nDatabaseChoice;
    m_engine.m_nMode = m_nMode;
    m_engine.m_form = SearchForm{m_strTerm1, m_strTerm2, m_nOperator, m_nField1, m_nField2, m_nYears};
    m_engine.m_bRetry = m_bRetry;
    m_engine.m_nRetryRow = m_nRetryRow;
    // Type 0 means that none is chosen and gives an empty prefix, as does a number outside the
    // table. The test for a positive number comes first, so -1 is refused before the cast could
    // turn it into a huge index.
    m_engine.m_strPrefix =
        m_nPatentType > 0 && static_cast<size_t>(m_nPatentType) < codes::kUsptoPatentTypes.size()
            ? codes::kUsptoPatentTypes[static_cast<size_t>(m_nPatentType)]
            : "";
    // The clean-up of the saved text page makes its links absolute on the database's host.
    m_downloader.m_nUsptoDatabase = m_nDatabaseChoice;
    // The setting keys are those the engine reads in ReadHosts, so a changed host applies to the
    // search and to the links of the saved page alike.
    m_downloader.m_strUsptoGrantHost =
        m_shell.Preference(CEngine_USPTO::kGrantHostSetting, "patft.uspto.gov");
    m_downloader.m_strUsptoApplicationHost =
        m_shell.Preference(CEngine_USPTO::kApplicationHostSetting, "appft.uspto.gov");
}

// The page count stays one ahead while more may follow: on page 3 it becomes 4, or 3 once
// m_bLastPage is set. It is written after a failed search too.
bool CPage_USPTO::RunSearch() {
    const bool ok = m_engine.Search(*this);
    // Next 50 follows the server's link alone (HasMorePages); the search is complete only on
    // the page that ends at the total, not on one whose link could not be followed.
    m_engine.m_nPageCount = m_engine.m_bLastPage ? m_engine.m_nCurrentPage : m_engine.m_nCurrentPage + 1;
    return ok;
}

void CPage_USPTO::RunDownload() {
    m_engine.DownloadAll(*this);
    OpenResults();
}

void CPage_USPTO::OpenResults() {
    // Leaves before "Idle" is shown, so the status left by a failed download is not overwritten.
    if (m_engine.m_bError)
        return;
    SetStatusMessage("Idle");
    // Viewing is off unless the setting holds a number other than 0, and a download without images
    // opens nothing.
    if (offices::ReadPreferenceInt(m_shell.Preference("V_U", "0")) == 0 || !m_bImages)
        return;
    SetStatusMessage("Opening Patent for Viewing....");
    if (m_nScope == 1) {
        // Drawings, claims, specification, front page.
        for (int s : {kDrawings, kClaims, kSpecs, kFront}) {
            const auto file = SectionFile(s);
            // A section opens only if it is ticked and a file name is known for it; the others are
            // passed over without a message.
            if (*SectionFlag(s) && !file.empty())
                OpenPatentFile(file, false);
        }
    } else if (const auto document = GetLastFile(offices::LastFile::Document); !document.empty()) {
        OpenPatentFile(document, false);
    }
    SetStatusMessage("Idle");
}

// Rows count from 0 and hits from 1, so row 49 shows hit 50. The row must be inside m_vecHits.
// Column 1 is more than display: QueueSelection reads the document number back from it.
void CPage_USPTO::FillResultRow(int row) {
    const auto& hit = m_engine.m_vecHits[static_cast<size_t>(row)];
    if (hit.first.empty())
        return; // a hit number the server never listed
    m_view.SetCell(IDC_RESULTS, row, 0, std::to_string(row + 1));
    m_view.SetCell(IDC_RESULTS, row, 1, hit.first);
    m_view.SetCell(IDC_RESULTS, row, 2, hit.second);
}

void CPage_USPTO::ShowResultStatus(int code) {
    SetStatusMessage(m_engine.ResultStatusText(code, m_bSearchAborted != 0));
}

// An empty result means that the download may start. Search mode and a retry need no typed number.
// Otherwise the checked form of the number is stored in m_strDocumentNumber, so this must run
// before QueueSelection, which queues that member in Download mode.
std::string CPage_USPTO::DownloadRefusal() {
    if (m_nMode == 0 || m_bRetry)
        return {};
    std::string number, message;
    if (!CheckTypedNumber(m_nPatentType, m_strNumber, number, message))
        return message;
    m_strDocumentNumber = number;
    return {};
}

// Only the members are cleared; the controls follow at the next UpdateData(false).
void CPage_USPTO::AfterDownloadSucceeded() {
    m_nPatentType = 0;
    m_strNumber.clear();
}

// --- Dialog data ------------------------------------------------------------------------

void CPage_USPTO::SetCombo(int id, const std::vector<std::string>& items) {
    // The items are kept even when no FillCombo is set, so the content of a list does not depend
    // on a real control.
    m_comboItems[id] = items;
    if (FillCombo)
        FillCombo(id, items);
}

void CPage_USPTO::UpdateData(bool save) {
    ExchangeCommonData(save);
    if (save) {
        m_nOperator = m_view.GetCheck(IDC_OPERATOR);
        m_nField1 = m_view.GetCheck(IDC_FIELD1);
        m_nField2 = m_view.GetCheck(IDC_FIELD2);
        m_nYears = m_view.GetCheck(IDC_YEARS);
        // Keeps the first 11 characters. If 12 are typed, the member no longer equals the control,
        // and the next UpdateData(false) writes the shortened number back.
        m_strNumber = m_view.GetText(IDC_NUMBER).substr(0, 11);
        // The "applied" button alone decides the database; the "issued" button is written but not
        // read.
        m_nDatabaseChoice = m_view.GetCheck(IDC_APPLIED) ? 1 : 0;
        m_nPatentType = m_view.GetCheck(IDC_PATENT_TYPE);
        // The text flag is set on every read whatever the form shows, in step with Choices, which
        // always asks for html.
        m_bText = 1;
        return;
    }
    // Written only when it differs, so text the user is typing is not replaced by an identical
    // copy.
    if (m_view.GetText(IDC_NUMBER) != m_strNumber)
        m_view.SetText(IDC_NUMBER, m_strNumber);
    m_view.SetCheck(IDC_OPERATOR, m_nOperator);
    m_view.SetCheck(IDC_FIELD1, m_nField1);
    m_view.SetCheck(IDC_FIELD2, m_nField2);
    m_view.SetCheck(IDC_YEARS, m_nYears);
    m_view.SetCheck(IDC_PATENT_TYPE, m_nPatentType);
    m_view.SetCheck(IDC_ISSUED, m_nDatabaseChoice == 0);
    m_view.SetCheck(IDC_APPLIED, m_nDatabaseChoice != 0);
}

// --- Start ------------------------------------------------------------------------------

void CPage_USPTO::PrepareModeForm() {
    // Download mode has no use for the field lists, so they are left as they are.
    if (m_nMode != 0)
        return;
    if (m_nDatabaseChoice == 0)
        FillFieldListsPatents();
    else
        FillFieldListsApplications();
}

void CPage_USPTO::ModeApplied() {
    // The copy comes before the type is cleared, so the engine's prefix still follows the type
    // chosen until now. Clearing first would always give an empty prefix.
    CopyChoicesToEngine();
    m_nPatentType = 0;
    m_strNumber.clear();
    UpdateData(false);
}

void CPage_USPTO::PrepareControls() {
    for (int id : {IDC_TEXT_STATUS, IDC_IMAGES_STATUS, IDC_FRONT_STATUS, IDC_DRAWINGS_STATUS, IDC_SPEC_STATUS,
                   IDC_CLAIMS_STATUS})
        m_view.SetReadOnly(id, true);
    SetCombo(IDC_OPERATOR, {codes::kBooleanOperatorItems.begin(), codes::kBooleanOperatorItems.end()});
    SetCombo(IDC_PATENT_TYPE, {codes::kUsptoPatentTypeItems.begin(), codes::kUsptoPatentTypeItems.end()});
    m_view.Enable(IDC_TERM1, true);
    m_view.Enable(IDC_TERM2, true);
}

// "1790 to 1975" searches only a patent number or a classification.
bool CPage_USPTO::TermsSearchable() const {
    // A term blocks the search only if it is not blank and its field stands at position 0. With
    // m_nYears at 2, "pump" in field 0 gives false and in field 1 gives true; a blank term in
    // field 0 does no harm.
    return !(m_nDatabaseChoice == 0 && m_nYears == 2 &&
             ((!offices::Trim(m_strTerm1).empty() && m_nField1 == 0) ||
              (!offices::Trim(m_strTerm2).empty() && m_nField2 == 0)));
}

// Search mode downloads the chosen rows (DownLoad with none says so), Download mode the typed
// number.
bool CPage_USPTO::CanDownloadNow() const {
    return PageCore::CanDownloadNow() || !offices::Trim(m_strNumber).empty();
}

std::string CPage_USPTO::ReadyPrompt() const {
    return m_nMode != 0 && offices::Trim(m_strNumber).empty() ? kNumberText : kClickDownload;
}

// Sections chosen while a retry is offered and a section is ticked: Retry is ready and the
// page rests at "Idle". Otherwise the choice is checked as a section click checks it.
void CPage_USPTO::OnSectionsChosen() {
    if (m_bRetryOffered && AnySectionTicked()) {
        m_view.Enable(IDC_RETRY, true);
        SetStatusMessage("Idle");
        return;
    }
    OnSectionChanged();
}

// The first two columns lose 30 from their share and the title takes the rest. A width of 600
// gives 30, 70 and 500; at 200 the first share is 20 - 30, which is raised to 0, giving 0, 3 and
// 197.
std::array<int, 3> CPage_USPTO::ResultColumnWidths(int width) {
    const int number = std::max(0, width / 10 - 30);
    const int patent = std::max(0, width / 6 - 30);
    return {number, patent, std::max(0, width - number - patent)};
}

std::array<int, 3> CPage_USPTO::DownloadColumnWidths(int width) {
    // u = W / 8; the columns are 0.75u, 2.25u and W - 3u, each truncated.
    const int u = width / 8;
    // Multiplying before dividing keeps the fractions until the end. A width of 803 gives u = 100
    // and columns of 75, 225 and 503; at 80 it gives 7, 22 and 50, one less than the width because
    // both fractions are cut.
    return {u * 3 / 4, u * 9 / 4, std::max(0, width - 3 * u)};
}

// A mode other than 1 means Search, and a database other than 1 means issued patents. In Download
// mode the database argument is ignored, since OnSelchangePatentType sets the database from the
// type.
void CPage_USPTO::ApplyStartMode(int mode, int database) {
    if (mode == 1) {
        m_nMode = 1;
    } else {
        m_nMode = 0;
        m_nDatabaseChoice = database == 1 ? 1 : 0;
    }
    m_view.SetCheck(IDC_MODE_SEARCH, m_nMode == 0);
    m_view.SetCheck(IDC_MODE_DOWNLOAD, m_nMode != 0);
    m_view.SetCheck(IDC_ISSUED, m_nDatabaseChoice == 0);
    m_view.SetCheck(IDC_APPLIED, m_nDatabaseChoice != 0);
}

// --- Field lists -------------------------------------------------------------------------

void CPage_USPTO::FillFieldListsPatents() {
    // Reads the form first, because the UpdateData(false) at the end writes every field back and
    // would otherwise replace newly typed terms with old ones.
    UpdateData(true);
    m_nOperator = m_nField1 = m_nField2 = 0;
    m_nDatabaseChoice = 0;
    // A valid choice of years survives the refill, which OnSelchangeYears relies on; only a value
    // such as -1, with nothing selected, falls back to 0.
    if (m_nYears < 0 || m_nYears > 2)
        m_nYears = 0;
    SetCombo(IDC_YEARS, YearsItems(0));
    SetCombo(IDC_FIELD1, FieldItems(0, 0));
    SetCombo(IDC_FIELD2, FieldItems(0, 0));
    // Comes after the lists are filled, so that the positions are set on the new items.
    UpdateData(false);
}

void CPage_USPTO::FillFieldListsApplications() {
    UpdateData(true);
    // Unlike the patent lists, this also puts the years back to 0, since a position in the patent
    // years list says nothing about this one.
    m_nOperator = m_nField1 = m_nField2 = m_nYears = 0;
    m_nDatabaseChoice = 1;
    SetCombo(IDC_YEARS, YearsItems(1));
    SetCombo(IDC_FIELD1, FieldItems(1, 0));
    SetCombo(IDC_FIELD2, FieldItems(1, 0));
    UpdateData(false);
}

// The narrower field lists for years position 2. The years and the operator are left alone, so the
// choice that led here stays.
void CPage_USPTO::FillFieldListsPnCcl() {
    UpdateData(true);
    m_nField1 = m_nField2 = 0;
    m_nDatabaseChoice = 0;
    SetCombo(IDC_FIELD1, FieldItems(0, 2));
    SetCombo(IDC_FIELD2, FieldItems(0, 2));
    UpdateData(false);
}

// --- Enabling ---------------------------------------------------------------------------

// Next 50 exactly while the server offered a next list.
bool CPage_USPTO::HasMorePages() {
    return !m_engine.m_strNextLink.empty();
}

void CPage_USPTO::EnableDatabaseChoice(bool enable) {
    m_view.Enable(IDC_ISSUED, enable);
    m_view.Enable(IDC_APPLIED, enable);
}

void CPage_USPTO::EnableNumberControls(bool enable) {
    m_view.Enable(IDC_PATENT_TYPE, enable);
    m_view.Enable(IDC_NUMBER, enable);
}

void CPage_USPTO::LockOfficeControls(bool bBusy) {
    // Being idle is not enough: the number and its type are enabled only in Download mode.
    EnableNumberControls(!bBusy && m_nMode != 0);
}

std::vector<std::string*> CPage_USPTO::SearchTerms() {
    // Pointers to the page's members, not copies, so a caller can change the terms in place. The
    // order is that of SearchTerm.
    return {&m_strTerm1, &m_strTerm2};
}

void CPage_USPTO::ClearSearchTerms() {
    if (m_nMode != 0)
        m_nPatentType = 0;
    m_strNumber.clear();
    PageCore::ClearSearchTerms();
    m_nOperator = 0;
    // The cleared terms must reach the controls before FillFieldListsPatents, which begins by
    // reading the form and would otherwise bring the old terms back.
    UpdateData(false);
    // The patent field lists start again with their first years.
    if (m_nMode == 0 && m_nDatabaseChoice == 0) {
        FillFieldListsPatents();
        m_nYears = 0;
    }
}

void CPage_USPTO::SetSearchFieldsReadOnly(bool bReadOnly) {
    m_view.SetReadOnly(IDC_TERM1, bReadOnly);
    m_view.SetReadOnly(IDC_TERM2, bReadOnly);
    for (int id : {IDC_OPERATOR, IDC_FIELD1, IDC_FIELD2, IDC_YEARS})
        m_view.Enable(id, !bReadOnly);
}

// --- Search handlers ----------------------------------------------------------------------

void CPage_USPTO::OnSelchangeYears() {
    if (Busy())
        return;
    UpdateData(true);
    m_view.Show(IDC_HINT, false);
    m_view.Enable(IDC_RESET, true);
    // Enabled here for any filled field, but switched off again below for years position 2: the
    // refill puts both fields at position 0, where TermsSearchable refuses a typed term.
    m_view.Enable(IDC_SEARCH, !AllSearchFieldsEmpty());
    if (m_nMode == 0 && m_nDatabaseChoice == 0) {
        for (int id : {IDC_SEARCH_ALL, IDC_NEXT, IDC_DOWNLOAD})
            m_view.Enable(id, false);
        if (m_nYears == 2) {
            FillFieldListsPnCcl();
            m_view.Enable(IDC_SEARCH, false);
        } else {
            FillFieldListsPatents();
        }
    }
}

void CPage_USPTO::ShowPatentFieldHint(int position) {
    ShowHint(FieldHint(0, m_nYears, position));
}

void CPage_USPTO::ShowApplicationFieldHint(int position) {
    ShowHint(FieldHint(1, 0, position));
}

void CPage_USPTO::ShowFieldHint(int position) {
    if (m_nDatabaseChoice == 1)
        ShowApplicationFieldHint(position);
    else
        ShowPatentFieldHint(position);
}

void CPage_USPTO::OnSelchangeField1() {
    if (Busy())
        return;
    // The field decides whether "1790 to 1975" may search, so the enabling follows it.
    OnChangeSearchTerms();
    ShowFieldHint(m_nField1);
}

void CPage_USPTO::OnSelchangeField2() {
    if (Busy())
        return;
    OnChangeSearchTerms();
    ShowFieldHint(m_nField2);
}

void CPage_USPTO::OnSetfocusTerm1() {
    OnSetfocusTerm(1);
}

void CPage_USPTO::OnSetfocusTerm2() {
    OnSetfocusTerm(2);
}

void CPage_USPTO::OnSetfocusTerm(int which) {
    if (Busy()) {
        m_view.Show(IDC_HINT, false);
        m_view.Enable(IDC_HINT, false);
        return;
    }
    UpdateData(true);
    const std::string& term = which == 1 ? m_strTerm1 : m_strTerm2;
    // A field hint is useful only before a search. With rows in the list or an error pending, the
    // hint tells the user to reset first.
    if (m_view.RowCount(IDC_RESULTS) == 0 && !m_engine.m_bError) {
        if (!offices::Trim(term).empty()) {
            m_view.Enable(IDC_SEARCH, true);
            m_view.Enable(IDC_RESET, true);
        }
        ShowFieldHint(which == 1 ? m_nField1 : m_nField2);
    } else {
        ShowHint(kResetHint);
    }
}

// --- Download mode ----------------------------------------------------------------------

void CPage_USPTO::OnSelchangePatentType() {
    if (Busy())
        return;
    UpdateData(true);
    if (m_nPatentType == 0) {
        SetStatusMessage(kSelectType);
        m_view.Enable(IDC_DOWNLOAD, false);
        return;
    }
    // Type 1 belongs to the applications database and every other type to issued patents, so type
    // 2 gives database 0. The buttons are set at once because the next UpdateData(true) reads the
    // database from them.
    m_nDatabaseChoice = m_nPatentType == 1 ? 1 : 0;
    m_view.SetCheck(IDC_ISSUED, m_nDatabaseChoice == 0);
    m_view.SetCheck(IDC_APPLIED, m_nDatabaseChoice != 0);
    const bool number = !offices::Trim(m_strNumber).empty();
    SetStatusMessage(number ? kClickDownload : kNumberText);
    m_view.Enable(IDC_DOWNLOAD, number);
}

void CPage_USPTO::OnChangePatentNumber() {
    if (Busy())
        return;
    UpdateData(true);
    UpdateDownloadPrompt();
    ClearDownloadSelection();
    m_view.Enable(IDC_RETRY, false);
    // Set last, so this prompt replaces any message the calls above have shown.
    if (m_nPatentType == 0)
        SetStatusMessage(kSelectType);
    else
        SetStatusMessage(offices::Trim(m_strNumber).empty() ? kNumberText : kClickDownload);
}

void CPage_USPTO::UpdateDownloadPrompt() {
    SetStatusTitle(m_traits.downloadTitle);
    if (m_nPatentType == 0) {
        SetStatusMessage(kSelectType);
        return;
    }
    // Runs before the line below, so that the test of the number and the sections has the last
    // word here on the DownLoad button.
    OnFormatChanged();
    // Sections matter only for images in section scope. With a number typed and scope 1, images on
    // and no section ticked keep DownLoad off, while images off turn it on.
    m_view.Enable(IDC_DOWNLOAD,
                  !offices::Trim(m_strNumber).empty() && (m_nScope == 0 || !m_bImages || AnySectionTicked()));
}

// --- Lists ------------------------------------------------------------------------------

void CPage_USPTO::QueueSelection() {
    if (m_nMode != 0) {
        m_queue.push_back(DownloadItem{m_strDocumentNumber, "", "", ""});
        return;
    }
    auto rows = m_view.SelectedRows(IDC_RESULTS);
    // Sorted so that documents are queued in list order, whatever order the selection comes in.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        const std::string number = m_view.GetCell(IDC_RESULTS, row, 1);
        // Rows that FillResultRow left blank have no number to request and are skipped.
        if (!number.empty())
            m_queue.push_back(DownloadItem{number, "", "", ""});
    }
}

// --- Options ------------------------------------------------------------------------------

std::string CPage_USPTO::BuildDownloadOptions() const {
    DownloadOptions options;
    options.images = m_bImages != 0;
    options.scope = m_nScope;
    options.sections = {m_bFront != 0, m_bDrawings != 0, m_bSpec != 0, m_bClaims != 0};
    // The leading :: is needed: without it the name would find this member function, which takes
    // no arguments.
    return ::BuildDownloadOptions(Office::Uspto, options);
}

void CPage_USPTO::ParseDownloadOptions(const std::string& text) {
    m_strDownloadOptions = text;
    DownloadOptions options;
    // Starts from the current scope, so a text that does not set one leaves it unchanged.
    options.scope = m_nScope;
    ::ParseDownloadOptions(Office::Uspto, text, options);
    m_bImages = options.images ? 1 : 0;
    // Sections apply to images only, so with images off the scope returns to 0 even if it was 1.
    m_nScope = options.images ? options.scope : 0;
    for (int s = 0; s < kSectionCount; ++s)
        *SectionFlag(s) = options.sections[static_cast<size_t>(s)] ? 1 : 0;
}

// Only bQueued decides which boxes are shown; the second argument has no effect here.
void CPage_USPTO::SetSectionStatus(bool bQueued, bool) {
    if (bQueued)
        ShowQueuedBoxes(" ");
    else
        ShowIdleBoxes(" ");
}
