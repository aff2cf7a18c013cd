#include "offices/PageCore.h"

#include "offices/UrlText.h"

#include <algorithm>
#include <system_error>

namespace offices {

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
    : m_rowSink(view, traits.downloadList), m_view(view), m_shell(shell), m_traits(std::move(traits)) {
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

PageCore::BusyScope::~BusyScope() {
    if (m_kind == Kind::Search)
        m_page.EndSearchUI();
    else
        m_page.EndDownloadUI();
}

// --- Caption and panes ---------------------------------------------------------------------

void PageCore::UpdateSearchButtons(bool bBusy) {
    if (bBusy) {
        m_view.Enable(m_traits.search, false);
        m_view.Enable(m_traits.stopSearch, m_bSearching != 0);
        m_view.Enable(m_traits.next, false);
        m_view.Enable(m_traits.reset, false);
        m_view.Enable(m_traits.deleteList, false);
        return;
    }
    m_view.Enable(m_traits.stopSearch, false);
    m_view.Enable(m_traits.deleteList, m_view.RowCount(m_traits.downloadList) > 0);
    if (m_bSearchAborted) {
        m_view.Enable(m_traits.search, false);
        m_view.Enable(m_traits.next, false);
        m_view.Enable(m_traits.reset, true);
        return;
    }
    m_view.Enable(m_traits.reset, m_nMode == 0);
    m_view.Enable(m_traits.next, m_nMode == 0 && HasMorePages());
}

bool PageCore::HasMorePages() {
    const EngineState& state = State();
    return HitCount() > 0 && state.m_nCurrentPage < state.m_nPageCount && !state.m_bLastPage;
}

void PageCore::UpdateDownloadButtons(bool bBusy) {
    if (bBusy) {
        m_view.Enable(m_traits.download, false);
        m_view.Enable(m_traits.retry, false);
        m_view.Enable(m_traits.deleteList, false);
        m_view.Enable(m_traits.stop, !m_bSearching);
        return;
    }
    m_view.Enable(m_traits.download, false);
    m_view.Enable(m_traits.retry, false);
    m_view.Enable(m_traits.stop, false);
    m_view.Enable(m_traits.deleteList, m_view.RowCount(m_traits.downloadList) > 0 && !m_bSearching);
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

// --- Search --------------------------------------------------------------------------------

void PageCore::OnSearch() {
    if (Busy())
        return;
    UpdateData(true);
    m_view.Show(m_traits.hint, false);
    TrimSearchFields();
    SetSearchFieldsReadOnly(true);
    if (AllSearchFieldsEmpty()) {
        OnReset();
        SetStatusMessage("Insufficient Search conditions. Please enter the Search Terms");
        return;
    }
    // A new first page: the list and the hits start again together.
    m_view.ClearList(m_traits.resultList);
    ClearHits();
    CopyChoicesToEngine();
    EngineState& e = State();
    e.m_bLastPage = 0;
    e.m_nCurrentPage = 1;
    e.m_nPageCount = 1;
    {
        BusyScope busy(*this, BusyScope::Kind::Search);
        const size_t before = HitCount();
        if (!RunSearch()) {
            ShowResultStatus(e.m_nErrorCode);
        } else {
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
    m_view.Show(m_traits.hint, false);
    EngineState& e = State();
    const int total = e.m_nTotalResults;
    SetStatusMessage(" Searching Results: " + std::to_string(e.m_nFirstResult + m_nResultsPerPage) +
                     " ----> " + std::to_string(std::min(e.m_nLastResult + m_nResultsPerPage, total)) +
                     " out of " + std::to_string(total));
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
    m_bSearchAborted = 1;
    m_view.Enable(m_traits.stopSearch, false);
}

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
    m_bSearching = 0;
    LockForOperation(false);
    UpdateSearchButtons(false);
    UpdateDownloadButtons(false);
    m_shell.SetBusy(false);
    if (m_bSearchAborted)
        AfterSearchStopped();
}

void PageCore::FillResultList(size_t firstNewHit) {
    const size_t count = HitCount();
    if (count == 0) {
        SetStatusMessage("No patents have matched your query");
        return;
    }
    // An office may show no row for a number its server left out, so the rows are counted.
    const int rowsBefore = m_view.RowCount(m_traits.resultList);
    for (size_t i = firstNewHit; i < count; ++i)
        FillResultRow(static_cast<int>(i));
    const int rows = m_view.RowCount(m_traits.resultList);
    if (rows > 0)
        m_view.EnsureVisible(m_traits.resultList, std::min(rows - 1, m_nResultsPerPage + rowsBefore - 1));
    SetStatusTitle("Currently Displaying Results: " + std::to_string(firstNewHit + 1) + " -- " +
                   std::to_string(count) + " out of " + std::to_string(State().m_nTotalResults));
}

// --- Download ------------------------------------------------------------------------------

void PageCore::OnDownload() {
    if (Busy())
        return;
    UpdateData(true);
    if (const std::string refusal = DownloadRefusal(); !refusal.empty()) {
        SetStatusMessage(refusal);
        m_view.Enable(m_traits.download, false);
        return;
    }
    m_shell.SetLastFile(LastFile::Document, {});
    for (LastFile html : m_traits.htmlFiles)
        m_shell.SetLastFile(html, {});
    CopyChoicesToEngine();
    {
        BusyScope busy(*this, BusyScope::Kind::Download);
        if (!m_bRetry) {
            QueueSelection();
            FillDownloadList();
            m_view.Refresh(m_traits.downloadList);
        }
        RunDownload();
    }
    UpdateData(false);
}

void PageCore::OnStopDownload() {
    if (!m_bDownloading)
        return;
    // The engine is still waiting for the transfer; it ends the row and the page unlocks
    // when the download routine has returned.
    m_downloader.Abort();
    State().m_bAborted = 1;
    State().m_bError = 1;
    m_view.Enable(m_traits.stop, false);
    SetSectionStatus(false, false);
}

void PageCore::OnRetry() {
    if (Busy())
        return;
    m_view.Enable(m_traits.retry, false);
    m_bRetry = 1;
    m_nRetryRow = m_view.FocusedRow(m_traits.downloadList);
    OnDownload();
}

void PageCore::OnDeleteList() {
    if (Busy())
        return;
    m_view.ClearList(m_traits.downloadList);
    m_view.Refresh(m_traits.downloadList);
    m_queue.clear();
    for (int id : {m_traits.deleteList, m_traits.retry, m_traits.stop})
        m_view.Enable(id, false);
    ClearStatusBoxes();
    SetStatusMessage("Idle");
}

void PageCore::FillDownloadList() {
    m_nEndQueueRow = static_cast<int>(m_queue.size());
    m_nFirstQueueRow = std::min(m_view.RowCount(m_traits.downloadList), m_nEndQueueRow);
    if (m_nFirstQueueRow >= m_nEndQueueRow) {
        SetStatusMessage("No patentsSelected");
        return;
    }
    for (int row = m_nFirstQueueRow; row < m_nEndQueueRow; ++row) {
        FillDownloadRow(row, m_queue[static_cast<size_t>(row)]);
        m_view.SetCell(m_traits.downloadList, row, m_traits.progressColumn, "Idle");
    }
}

void PageCore::FillDownloadRow(int row, const DownloadItem& item) {
    m_view.SetCell(m_traits.downloadList, row, 0, std::to_string(row + 1));
    m_view.SetCell(m_traits.downloadList, row, 1, item.strNumber);
}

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
    m_view.ClearSelection(m_traits.resultList);
}

void PageCore::ClearDownloadSelection() {
    m_view.ClearSelection(m_traits.downloadList);
}

// --- EngineHost ----------------------------------------------------------------------------

void PageCore::SetRowText(int row, std::string_view text) {
    m_view.SetCell(m_traits.downloadList, row, m_traits.progressColumn, text);
    m_view.Refresh(m_traits.downloadList);
}

void PageCore::StartRow(int row, std::string_view number, std::string_view progress) {
    SetStatusMessage(" Downloading  " + std::string(number));
    SetRowText(row, progress);
    m_view.EnsureVisible(m_traits.downloadList, row);
    SetSectionStatus(true, false);
    m_bDownloading = 1;
    m_shell.SetBusy(true);
    UpdateDownloadButtons(true);
}

void PageCore::SetBoxText(int box, std::string_view text) {
    m_view.SetText(box, text);
}

void PageCore::SetSectionFile(int section, const std::filesystem::path& file) {
    if (section < 0)
        return;
    if (static_cast<size_t>(section) >= m_sectionFiles.size())
        m_sectionFiles.resize(static_cast<size_t>(section) + 1);
    m_sectionFiles[static_cast<size_t>(section)] = file;
}

std::filesystem::path PageCore::SectionFile(int section) const {
    if (section < 0 || static_cast<size_t>(section) >= m_sectionFiles.size())
        return {};
    return m_sectionFiles[static_cast<size_t>(section)];
}

bool PageCore::PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) {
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
