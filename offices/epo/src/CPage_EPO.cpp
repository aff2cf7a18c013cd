/*
 * Connects the EPO dialog page with its search engine and downloader: choices go from the controls
 * into the members and on to the engine, and hits come back into the list controls. The overrides
 * supply the office's part of a flow that PageCore runs. The database number (0 worldwide, 1 EP, 2
 * WIPO) ties it together, since SelectDatabase derives the engine's host and collection from it.
 * It therefore has to run after the choice changes and before the next search.
 */
#include "epo/CPage_EPO.h"

#include "offices/UrlText.h"

#include <algorithm>
#include <system_error>

using namespace epo;

namespace {

// Describes this office to PageCore as data: names, preference keys, control ids and the controls'
// starting state. The field and section lists come from the same id tables that the loops further
// down use, so both stay in step.
offices::OfficeTraits EpoTraits() {
    offices::OfficeTraits t;
    t.office = CPage_EPO::kOffice;
    t.officeWord = CPage_EPO::kOfficeWord;
    t.subfolder = "EPO";
    t.pageExtension = ".pdf";
    t.searchTitle = "ESP@CENET------------->Search";
    t.downloadTitle = "ESP@CENET------------->DownLoad";
    t.htmlFiles = {offices::LastFile::EpoBiblioHtml, offices::LastFile::EpoDescriptionHtml,
                   offices::LastFile::EpoClaimsHtml};
    t.downloadPrompt = "Select Country Code, Enter Patent Number and then Click Download";
    t.startModeKey = "SD_E";
    t.startDatabaseKey = "S_E";
    t.optionsKey = "DL_E";
    // Filled by position, so the order of the ids carries their meaning; the 0 holds a slot for
    // which this page passes no control.
    t.ids = {IDC_RESULTS,     IDC_DOWNLOADS,   IDC_SEARCH,        IDC_NEXT,     IDC_RESET,
             IDC_STOP_SEARCH, IDC_STOP,        IDC_DOWNLOAD,      IDC_RETRY,    IDC_DELETE_LIST,
             IDC_HINT,        IDC_IMAGES,      IDC_FULL,          IDC_SECTIONS, 0,
             IDC_PREFERENCES, IDC_SEARCH_MODE, IDC_DOWNLOAD_MODE, IDC_HTML};
    t.searchFields.assign(std::begin(kSearchFieldIds), std::end(kSearchFieldIds));
    t.sectionChecks.assign(std::begin(kSectionCheckIds), std::end(kSectionCheckIds));
    t.formatStatusBoxes = {IDC_HTML_STATUS, IDC_PDF_STATUS};
    t.sectionStatusBoxes.assign(std::begin(kSectionStatusIds), std::end(kSectionStatusIds));
    t.hiddenAtStart = {IDC_DOWNLOAD_MODE, IDC_RETRY};
    t.modeControls = {IDC_SEARCH_MODE};
    t.disabledAtStart = {IDC_SEARCH,   IDC_NEXT, IDC_STOP_SEARCH, IDC_RESET, IDC_DELETE_LIST, IDC_STOP,
                         IDC_DOWNLOAD, IDC_HTML, IDC_IMAGES,      IDC_FULL,  IDC_SECTIONS};
    // A retry is offered from the download list, though the page shows no Retry button.
    t.idleOnEmptyDownloadClick = true;
    t.promptAfterResultClick = true;
    t.formatEnablesSectionsChoice = true;
    return t;
}

} // namespace

CPage_EPO::CPage_EPO(offices::PageView& view, offices::OfficeShell& shell)
    : PageCore(view, shell, EpoTraits()) {
    m_downloader.m_bEPO = 1;
}

// Returns the address of the flag so the caller can read and change it. The order matches the
// section list in Choices, and section must lie between 0 and kSectionCount - 1.
int* CPage_EPO::SectionFlag(int section) {
    int* flags[kSectionCount] = {&m_bBiblio, &m_bDescription, &m_bClaims, &m_bDrawings, &m_bSearchReport};
    return flags[section];
}

std::string CPage_EPO::SearchTerm(int field) const {
    // An index outside the ten fields gives an empty term, which the query builders treat like a
    // field left blank.
    if (field < 0 || field >= 10)
        return {};
    return m_strTerms[field];
}

offices::DownloadChoices CPage_EPO::Choices() const {
    offices::DownloadChoices c;
    c.images = m_bImages != 0;
    c.html = true;
    // The section ticks count only with scope 1, although they are copied below in either case.
    c.sections = m_nScope == 1;
    c.section = {m_bBiblio != 0, m_bDescription != 0, m_bClaims != 0, m_bDrawings != 0, m_bSearchReport != 0};
    return c;
}

void CPage_EPO::CopyChoicesToEngine() {
    m_engine.m_nDatabase = m_nDatabase;
    m_engine.m_nMode = m_nMode;
}

bool CPage_EPO::RunSearch() {
    // The page passes itself as the host, so the engine calls back into it for terms, page size
    // and stop state while the search runs.
    return m_engine.Search(*this);
}

void CPage_EPO::RunDownload() {
    // The EPO clean-up of saved HTML pages depends on the collection.
    m_downloader.m_nEpoDatabase = m_nDatabase;
    m_engine.DownloadAll(*this);
}

void CPage_EPO::FillResultRow(int row) {
    // row counts from 0 and must be within m_hits; the first column shows it from 1, so hit 0
    // appears as "1".
    const DownloadItem& hit = m_engine.m_hits[static_cast<size_t>(row)];
    m_view.SetCell(IDC_RESULTS, row, 0, std::to_string(row + 1));
    m_view.SetCell(IDC_RESULTS, row, 1, hit.strNumber);
    m_view.SetCell(IDC_RESULTS, row, 2, hit.strField2);
}

void CPage_EPO::FillDownloadRow(int row, const DownloadItem& item) {
    PageCore::FillDownloadRow(row, item);
    m_view.SetCell(IDC_DOWNLOADS, row, 2, item.strField2);
}

// Once the office refused the session, a retry could only be refused again.
bool CPage_EPO::RetryRefused() const {
    return m_engine.m_bServerMessage != 0;
}

std::string CPage_EPO::DownloadRefusal() {
    // The same flag that RetryRefused tests, raised by ParseResults on a refusal page. An empty
    // answer means there is no objection to the download.
    if (m_engine.m_bServerMessage)
        return "Session requests per minute exceeded. Close Brevant and See FAQ's";
    return {};
}

// --- Dialog data ------------------------------------------------------------------------

void CPage_EPO::UpdateData(bool save) {
    // With save the controls are read into the members, without it the members are shown in the
    // controls.
    ExchangeCommonData(save);
    if (save) {
        // EP is asked before WIPO, and when neither is checked the database falls back to 0,
        // worldwide.
        m_nDatabase = m_view.GetCheck(IDC_EP) ? 1 : m_view.GetCheck(IDC_WIPO) ? 2 : 0;
        m_bHtml = 1;
        return;
    }
    m_view.SetCheck(IDC_WORLDWIDE, m_nDatabase == 0);
    m_view.SetCheck(IDC_EP, m_nDatabase == 1);
    m_view.SetCheck(IDC_WIPO, m_nDatabase == 2);
}

// --- Start ------------------------------------------------------------------------------

void CPage_EPO::AfterInitDialog() {
    HideEpWipo();
}

void CPage_EPO::AfterReset() {
    // Reads the database back from the check marks, which HideEpWipo leaves alone. A database set
    // by ApplyStartMode thus survives a reset even though its button is hidden.
    SelectDatabase();
    HideEpWipo();
}

void CPage_EPO::EnableSectionChoice() {
    for (int id : kSectionCheckIds)
        m_view.Enable(id, true);
}

// Any mode but 0 selects download mode and ignores the database. In search mode (0, 2) selects
// WIPO, while (0, 7) keeps the present database. The engine's host and collection stay as they
// were until SelectDatabase runs.
void CPage_EPO::ApplyStartMode(int mode, int database) {
    if (mode != 0) {
        m_nMode = 1;
    } else {
        m_nMode = 0;
        if (database >= 0 && database <= 2)
            m_nDatabase = database;
    }
    m_view.SetCheck(IDC_SEARCH_MODE, m_nMode == 0);
    m_view.SetCheck(IDC_DOWNLOAD_MODE, m_nMode != 0);
    m_view.SetCheck(IDC_WORLDWIDE, m_nDatabase == 0);
    m_view.SetCheck(IDC_EP, m_nDatabase == 1);
    m_view.SetCheck(IDC_WIPO, m_nDatabase == 2);
}

// --- Enabling ---------------------------------------------------------------------------

void CPage_EPO::EnableDatabaseChoice(bool enable) {
    // Covers the worldwide button alone; the other two are kept disabled by HideEpWipo.
    m_view.Enable(IDC_WORLDWIDE, enable);
}

void CPage_EPO::SetSearchFieldsReadOnly(bool bReadOnly) {
    for (int id : kSearchFieldIds)
        m_view.SetReadOnly(id, bReadOnly);
    HideEpWipo();
}

// --- Download ---------------------------------------------------------------------------

void CPage_EPO::QueueSelection() {
    // The selection refers to search results, so nothing is queued in download mode.
    if (m_nMode != 0)
        return;
    auto rows = m_view.SelectedRows(IDC_RESULTS);
    // Queues in list order whatever order the rows were picked in: rows 4 and 1 are queued as 1,
    // 4.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        if (row < 0 || static_cast<size_t>(row) >= m_engine.m_hits.size())
            continue;
        // The queue takes number and link from the same hit, so the row chosen is the
        // patent fetched.
        const DownloadItem& hit = m_engine.m_hits[static_cast<size_t>(row)];
        // Number and link are carried over; the two fields between them start empty.
        m_queue.push_back(DownloadItem{hit.strNumber, "", "", hit.strField4});
    }
}

void CPage_EPO::OnSetfocusField(int fieldId) {
    ShowSearchHint(FieldExample(fieldId));
}

const char* CPage_EPO::FieldExample(int fieldId) {
    switch (fieldId) {
    case IDC_TITLE:
    case IDC_ABSTRACT:
        return "Search based on any word(s) in the title";
    case IDC_APPLICANT:
    case IDC_INVENTOR:
        return "Search based on person(s) or entity";
    case IDC_PUBLICATION_DATE:
        return "yyyymmdd, yyyymm, yyyy, dd/mm/yyyy\nex:19961023,199610,1996,23/10/1996";
    case IDC_PUBLICATION_NUMBER:
        return "CCnnnnnnnnnn(n=1 to 10 digits) or CC\nex:US4325348,EP3,GB";
    case IDC_APPLICATION_NUMBER:
    case IDC_PRIORITY_NUMBER:
        return "CCYYYYnnnnnnn(n=1 to 7 digits) or CC\nex: GB19950008026, GB";
    // Catches the ids without a case of their own, so a new field shows this classification
    // example until it gets one.
    default:
        return "Cnn,CnnC,CnnCnn,CnnCnn/,CnnCnn/nn\nex:B62,B62J,A47D15,B60N2/,B60N2/28";
    }
}

// --- Options ----------------------------------------------------------------------------

std::string CPage_EPO::BuildDownloadOptions() const {
    return BuildOptions({{m_bBiblio, "-PG1Y"},
                         {m_bClaims, "-CLMY"},
                         {m_bDrawings, "-DRWY"},
                         {m_bDescription, "-DESCY"},
                         {m_bSearchReport, "-SRY"}});
}

void CPage_EPO::ParseDownloadOptions(const std::string& options) {
    // If the common part cannot be read, the section flags keep their present values.
    if (!ReadImagesAndScope(options, false))
        return;
    // A missing token clears its flag: "IMY-FUN-CLMY-DRWY" turns claims and drawings on and the
    // other three sections off. Tokens are found anywhere in the text, so their order is free.
    const auto has = [&](const char* token) { return options.find(token) != std::string::npos; };
    m_bBiblio = has("PG1Y");
    m_bClaims = has("CLMY");
    m_bDrawings = has("DRWY");
    m_bDescription = has("DESCY");
    m_bSearchReport = has("SRY");
}

void CPage_EPO::SelectDatabase() {
    // Has to come first, since everything below depends on the database the buttons show now.
    UpdateData(true);
    const bool worldwide = m_nDatabase == 0;
    // Matches BuildQueryEpWo, which sends neither of the two keys it skips; the worldwide search
    // takes all ten fields.
    m_view.Enable(IDC_ABSTRACT, worldwide);
    m_view.Enable(IDC_EC, worldwide);
    m_engine.m_nDatabase = m_nDatabase;
    m_engine.m_strWorldwideHost = m_shell.Preference(kWorldwideHostSetting, "worldwide.espacenet.com");
    if (worldwide) {
        m_engine.m_strHostBase = "http://" + m_engine.m_strWorldwideHost;
        m_engine.m_strCollection = "EPODOC";
    } else {
        // For EP and WIPO the host name doubles as the collection, so it appears both as the
        // server address and as the DB value of the query.
        const std::string host = m_nDatabase == 1 ? m_shell.Preference(kEpHostSetting, "ep.espacenet.com")
                                                  : m_shell.Preference(kWipoHostSetting, "wo.espacenet.com");
        m_engine.m_strHostBase = "http://" + host;
        m_engine.m_strCollection = host;
    }
}

void CPage_EPO::HideEpWipo() {
    for (int id : {IDC_EP, IDC_WIPO}) {
        m_view.Enable(id, false);
        m_view.Show(id, false);
    }
}

// --- Status boxes -------------------------------------------------------------------------

void CPage_EPO::SetSectionStatus(bool bQueued, bool) {
    // A queued download puts a single space in the boxes instead of emptying them.
    if (bQueued)
        ShowQueuedBoxes(" ");
    else
        ClearStatusBoxes();
}
