/*
 * Connects the search and download controls of a dialog page to the engine that talks to the
 * server. A search passes this object to the engine as its host; the engine reads the terms back
 * through SearchTerm and leaves its hits in m_engine.m_hits. FillResultRow turns hits into table
 * rows and records in m_resultRowHits which hit each row shows, and QueueSelection uses that
 * record to turn selected rows into download items. Hits and row record must therefore be emptied
 * together, and the host setting has to be copied to the engine and the downloader before either
 * sends a request.
 */
#include "depatis/CPage_DEPATIS.h"

#include "offices/UrlText.h"
#include "shell/DownloadOptions.h"

#include <algorithm>

using namespace depatis;

namespace {

// The page's sections in the option string's token order (ABS, CLM, BIB, FP, DESC, DRW, SR).
constexpr Section kTokenOrder[] = {kAbstract,    kClaims,   kBiblioPages, kFrontPage,
                                   kDescription, kDrawings, kSearchReport};

offices::OfficeTraits DepatisTraits() {
    offices::OfficeTraits t;
    t.office = CPage_DEPATIS::kOffice;
    t.officeWord = CPage_DEPATIS::kOfficeWord;
    t.subfolder = "DEPATIS";
    t.pageExtension = ".pdf";
    t.progressColumn = 2;
    t.resultsPerPage = kResultsPerPage;
    t.maxResults = kMaxResults;
    t.searchTitle = "DEPATIS------------->Search";
    t.downloadTitle = "DEPATIS------------->DownLoad";
    t.results.noMatch = "No patent match. Please Check the Search Fields : %d";
    t.results.error = "Contact Technical Support With this Error Number : %d";
    t.htmlFiles = {offices::LastFile::DepatisBiblioHtml};
    t.downloadPrompt = "Select Country, Enter Patent Number. Click Download";
    t.startModeKey = "SD_D";
    t.optionsKey = "DL_D";
    t.abortedRowText = "Aborted";
    // These ids are matched by position, so none can be dropped or moved without shifting the
    // rest; the 0 keeps its place in the list.
    t.ids = {IDC_RESULTS,     IDC_DOWNLOADS,   IDC_SEARCH,        IDC_NEXT,     IDC_RESET,
             IDC_STOP_SEARCH, IDC_STOP,        IDC_DOWNLOAD,      IDC_RETRY,    IDC_DELETE_LIST,
             IDC_HINT,        IDC_IMAGES,      IDC_FULL,          IDC_SECTIONS, 0,
             IDC_PREFERENCES, IDC_SEARCH_MODE, IDC_DOWNLOAD_MODE, IDC_HTML};
    t.searchFields.assign(std::begin(kSearchFieldIds), std::end(kSearchFieldIds));
    t.sectionChecks.assign(std::begin(kSectionCheckIds), std::end(kSectionCheckIds));
    t.formatStatusBoxes = {IDC_HTML_STATUS, IDC_IMAGES_STATUS};
    t.sectionStatusBoxes.assign(std::begin(kSectionStatusIds), std::end(kSectionStatusIds));
    t.hiddenAtStart = {IDC_DOWNLOAD_MODE, IDC_COUNTRY, IDC_NUMBER, IDC_KIND, IDC_SEARCH_ALL, IDC_RETRY};
    t.disabledAtStart = {IDC_SEARCH, IDC_NEXT,     IDC_STOP_SEARCH, IDC_RESET, IDC_DELETE_LIST,
                         IDC_STOP,   IDC_DOWNLOAD, IDC_HTML,        IDC_FULL,  IDC_SECTIONS};
    t.idleOnTermChange = {IDC_DOWNLOAD};
    t.modeControls = {IDC_SEARCH_MODE};
    // With Images off the scope radios stay usable and the section checks keep their state.
    t.imagesOff = offices::ImagesOff::KeepsScopeChoice;
    // Reset ends with the mode's prompt; the page offers no retry.
    t.resetEmptiesListFirst = true;
    t.retriesFromDownloadList = false;
    // Full downloads every section, so every section is ticked.
    t.wholeDocumentTicksAllSections = true;
    return t;
}

} // namespace

CPage_DEPATIS::CPage_DEPATIS(offices::PageView& view, offices::OfficeShell& shell)
    : PageCore(view, shell, DepatisTraits()) {
    m_downloader.m_bDEPATIS = 1;
    ApplyHost();
}

void CPage_DEPATIS::ApplyHost() {
    const std::string host = m_shell.Preference(kHostSetting, kDefaultHost);
    m_engine.m_strHost = host;
    m_downloader.m_strDepatisHost = host;
}

// An index outside the fields gives an empty term, which the query builder skips like a field left
// blank.
std::string CPage_DEPATIS::SearchTerm(int field) const {
    if (field < 0 || field >= kFieldCount)
        return {};
    return m_strTerms[static_cast<size_t>(field)];
}

// HTML is always requested. The section flags are passed on even when the scope is not 1;
// c.sections tells whether the choice of sections applies.
offices::DownloadChoices CPage_DEPATIS::Choices() const {
    offices::DownloadChoices c;
    c.images = m_bImages != 0;
    c.html = true;
    c.sections = m_nScope == 1;
    // Pushed in Section index order, which differs from the token order of the option string.
    for (int ticked : m_bSections)
        c.section.push_back(ticked != 0);
    return c;
}

void CPage_DEPATIS::CopyChoicesToEngine() {
    m_engine.m_nMode = m_nMode;
    ApplyHost();
}

bool CPage_DEPATIS::RunSearch() {
    // The ipc fields are searched without blanks, and the page shows them so.
    for (int field : {kBiblioIpc, kSearchFileIpc})
        m_strTerms[static_cast<size_t>(field)] = RemoveBlanks(m_strTerms[static_cast<size_t>(field)]);
    // The engine strips its own copies of the ipc terms as well, so the loop above matters for
    // what the fields display, not for the query.
    return m_engine.Search(*this);
}

void CPage_DEPATIS::RunDownload() {
    m_engine.DownloadAll(*this);
}

// m_resultRowHits holds indexes into m_hits; clearing only the hits would leave rows pointing past
// the end of the vector.
void CPage_DEPATIS::ClearHits() {
    m_engine.m_hits.clear();
    m_resultRowHits.clear();
}

// hitIndex counts from 0 across all result pages, while column 0 shows it from 1. If hits 0 and 2
// are filled and hit 1 is empty, the table gets two rows numbered 1 and 3, and m_resultRowHits
// becomes 0, 2.
void CPage_DEPATIS::FillResultRow(int hitIndex) {
    const SearchHit& hit = m_engine.m_hits[static_cast<size_t>(hitIndex)];
    // A number the server's page lacked holds no hit: it gets no row, and the hits after it
    // still show their own numbers.
    if (hit.strDocId.empty())
        return;
    // The row count is read before any cell is set, so the hit goes into a new last row. Its entry
    // in m_resultRowHits has the same index only while table and record grow and are emptied in
    // step.
    const int row = m_view.RowCount(IDC_RESULTS);
    m_resultRowHits.push_back(hitIndex);
    m_view.SetCell(IDC_RESULTS, row, 0, std::to_string(hitIndex + 1));
    m_view.SetCell(IDC_RESULTS, row, 1, hit.strDocId);
    m_view.SetCell(IDC_RESULTS, row, 2, hit.strImages);
    m_view.SetCell(IDC_RESULTS, row, 3, hit.strTitle);
}

// --- Dialog data ------------------------------------------------------------------------

void CPage_DEPATIS::UpdateData(bool save) {
    // The exchange comes first, so m_bHtml ends as 1 after a save whatever the exchange did to it.
    // This agrees with Choices, which always asks for HTML.
    ExchangeCommonData(save);
    if (save)
        m_bHtml = 1;
}

// --- Start ------------------------------------------------------------------------------

void CPage_DEPATIS::AfterInitDialog() {
    LockSecondaryFields();
}

void CPage_DEPATIS::AfterReset() {
    LockSecondaryFields();
}

// Sections chosen: without a ticked section there is nothing to download.
void CPage_DEPATIS::OnSectionsChosen() {
    // Only the empty choice is handled: with a section ticked, the button and the message stay as
    // they were.
    if (!AnySectionTicked()) {
        m_view.Enable(IDC_DOWNLOAD, false);
        SetStatusMessage(kPartialText);
    }
}

// Hands out a pointer into m_bSections, so writing through it changes the page's state. The index
// is not checked and must lie from 0 to kSectionCount - 1.
int* CPage_DEPATIS::SectionFlag(int section) {
    return &m_bSections[static_cast<size_t>(section)];
}

void CPage_DEPATIS::ApplyStartMode(int mode, int) {
    // Any other mode keeps the current one, and the two radio buttons are still set to match it.
    if (mode == 0 || mode == 1)
        m_nMode = mode;
    m_view.SetCheck(IDC_SEARCH_MODE, m_nMode == 0);
    m_view.SetCheck(IDC_DOWNLOAD_MODE, m_nMode != 0);
}

// --- Enabling ---------------------------------------------------------------------------

void CPage_DEPATIS::SetSearchFieldsReadOnly(bool bReadOnly) {
    for (int id : kSearchFieldIds)
        m_view.SetReadOnly(id, bReadOnly);
}

// The title field is skipped, not unlocked: if SetSearchFieldsReadOnly(true) ran before, it stays
// read-only.
void CPage_DEPATIS::LockSecondaryFields() {
    for (int id : kSearchFieldIds) {
        if (id != IDC_TITLE)
            m_view.SetReadOnly(id, true);
    }
}

// --- Handlers ---------------------------------------------------------------------------

void CPage_DEPATIS::QueueSelection() {
    auto rows = m_view.SelectedRows(IDC_RESULTS);
    // Sorted so that documents are queued in table order, whatever order the view reports the
    // selection in.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        // A row with no recorded hit is passed over; it would otherwise index past the end of
        // m_resultRowHits.
        if (row < 0 || static_cast<size_t>(row) >= m_resultRowHits.size())
            continue;
        // Number and links come from the one hit the row shows.
        const SearchHit& hit =
            m_engine.m_hits[static_cast<size_t>(m_resultRowHits[static_cast<size_t>(row)])];
        if (hit.strDocId.empty())
            continue;
        // Items are appended to what the queue already holds, with no check for duplicates.
        m_queue.push_back(DownloadItem{hit.strDocId, hit.strPdfLink, hit.strDocLink, hit.strImages});
    }
}

void CPage_DEPATIS::OnSetfocusField(int fieldId) {
    ShowSearchHint(FieldExample(fieldId));
}

const char* CPage_DEPATIS::FieldExample(int fieldId) {
    switch (fieldId) {
    case IDC_PUBLICATION_DATE:
    case IDC_APPLICATION_DATE:
        return "Format: DD.MM.YYYY";
    case IDC_BIBLIO_IPC:
    case IDC_SEARCH_FILE_IPC:
        return "Example: A63B 53/04 OR A63B53/04";
    case IDC_APPLICANT:
        return "Example: ABC Corporation";
    case IDC_INVENTOR:
        return "Example: John Smith";
    default:
        return "Example: golf ball";
    }
}

// --- Options ----------------------------------------------------------------------------

std::string CPage_DEPATIS::BuildDownloadOptions() const {
    DownloadOptions options;
    options.images = m_bImages != 0;
    options.scope = m_nScope;
    // Translates between two orders: token 0 is the abstract, so options.sections[0] takes
    // m_bSections[kAbstract]. ParseDownloadOptions walks the same table the other way, which keeps
    // writing and reading consistent.
    for (size_t token = 0; token < std::size(kTokenOrder); ++token)
        options.sections[token] = m_bSections[static_cast<size_t>(kTokenOrder[token])] != 0;
    return ::BuildDownloadOptions(Office::Depatis, options);
}

void CPage_DEPATIS::ParseDownloadOptions(const std::string& text) {
    m_strDownloadOptions = text;
    DownloadOptions options;
    options.scope = m_nScope;
    ::ParseDownloadOptions(Office::Depatis, text, options);
    m_bImages = options.images ? 1 : 0;
    // With images off the scope in the text is ignored: a page at scope 1 stays at 1. The section
    // flags below are taken over in either case.
    m_nScope = options.images ? options.scope : m_nScope;
    for (size_t token = 0; token < std::size(kTokenOrder); ++token)
        m_bSections[static_cast<size_t>(kTokenOrder[token])] = options.sections[token] ? 1 : 0;
}

// --- Status boxes -------------------------------------------------------------------------

void CPage_DEPATIS::SetSectionStatus(bool bQueued, bool bDone) {
    // Queued takes precedence, so bDone is not looked at when both are set.
    if (bQueued) {
        ShowQueuedBoxes("");
        return;
    }
    if (!bDone) {
        ClearStatusBoxes();
        return;
    }
    // A finished document that has images leaves the boxes untouched; without images, only the
    // ticked sections are marked.
    if (m_engine.m_bNoImages) {
        for (int s = 0; s < kSectionCount; ++s) {
            if (m_bSections[static_cast<size_t>(s)])
                m_view.SetText(kSectionStatusIds[s], "N/A");
        }
    }
}
