/*
 * Steers the viewer through one USPTO document. The document address is parsed, its index page is
 * fetched as text, and the page count and section records read from it then bound the later jumps.
 * Text fetches and page loads share one data path, so either is refused while a transfer is
 * running. Pages can be shown only once the index has loaded. When a fetch yields nothing,
 * m_closed and m_timeOut carry the reason back to the caller, which picks the message from them.
 */
#include "viewercontrol/UsptoNavigation.h"

namespace viewer {

UsptoNavigation::UsptoNavigation(CTiffDataPath& dataPath, DataPathSite& site, std::string homeUrl)
    : m_data(dataPath), m_site(site), m_homeUrl(std::move(homeUrl)) {}

// An empty result has several causes: a busy or closed path, a refused open, a wait cut short
// (sets m_closed) or a body with no known cache name (sets m_timeOut). LoadIndexPage and
// GoToSection clear m_timeOut beforehand so that it speaks for their own fetch.
std::optional<std::string> UsptoNavigation::FetchText(const std::string& address) {
    if (m_closed || m_data.Running())
        return std::nullopt;
    m_data.SetImageTransfer(false);
    std::optional<std::string> body;
    if (m_data.Open(address)) {
        if (!m_data.WaitForTransfer())
            m_closed = true;
        else if (m_data.CacheNameKnown())
            body = m_data.HtmlBody();
        else
            m_timeOut = true;
    }
    // Switched back on after success and failure alike, because ShowUsptoPage opens page images on
    // the same path without setting it.
    m_data.SetImageTransfer(true);
    return body;
}

void UsptoNavigation::Reset() {
    m_doc.reset();
    m_index = {};
    m_timeOut = false;
}

bool UsptoNavigation::StartUsptoDocument(const std::string& documentAddress) {
    m_doc = ParseImageUrl(documentAddress);
    if (!m_doc)
        return false;
    return LoadIndexPage();
}

bool UsptoNavigation::LoadIndexPage() {
    m_timeOut = false;
    m_index = {};
    const std::optional<std::string> body = FetchText(BuildIndexUrl(*m_doc));
    if (m_closed)
        return false;
    if (body)
        m_index = ReadIndexPage(*body);
    ViewRuns& runs = m_site.Runs();
    if (m_index.loaded) {
        runs.ready = true;
        runs.pageCount = m_index.pageCount;
        m_site.SetStatus(std::string(kFrontPageText));
        return true;
    }
    if (m_index.notFound) {
        m_site.ShowMessage(std::string(kNotFoundMessage));
        m_site.SetStatus("Error...");
    } else {
        m_site.ShowMessage(std::string(m_timeOut ? kTimeOutMessage : kMissingInfoMessage));
        m_site.SetStatus("Hit Refresh");
    }
    return false;
}

void UsptoNavigation::ReadPageNumber(const std::string& address, bool aborted) {
    const ViewRuns& runs = m_site.Runs();
    // The qualifier picks the free function, which this member of the same name would otherwise
    // hide.
    const std::optional<int> page = viewer::ReadPageNumber(address);
    if (page && *page != 1 && !aborted && !runs.saving && !runs.printing)
        m_site.Runs().currentPage = *page;
}

void UsptoNavigation::ShowUsptoPage(int page) {
    ViewRuns& runs = m_site.Runs();
    if (!m_doc || !m_index.loaded || page < 1 || m_data.Running())
        return;
    // Stepping past the end is how a run finishes: page 13 of 12 loads nothing and goes to EndRun
    // instead.
    if (page > m_index.pageCount) {
        EndRun();
        return;
    }
    runs.currentPage = page;
    if (page != 1 && page == m_index.pageCount)
        runs.lastPage = true;
    m_data.Open(BuildPageUrl(*m_doc, page));
}

void UsptoNavigation::Next() {
    if (m_site.Runs().currentPage + 1 <= m_index.pageCount)
        ShowUsptoPage(m_site.Runs().currentPage + 1);
}

void UsptoNavigation::Previous() {
    if (m_site.Runs().currentPage >= 2)
        ShowUsptoPage(m_site.Runs().currentPage - 1);
}

void UsptoNavigation::GoToPage(int page) {
    if (page == m_site.Runs().currentPage)
        return;
    // The range is checked here because ShowUsptoPage would take a page past the end as the end of
    // a run and ignore one below 1 silently.
    if (page < 1 || page > m_index.pageCount) {
        m_site.ShowMessage(std::string(kPageOutOfRange));
        return;
    }
    ShowUsptoPage(page);
}

bool UsptoNavigation::EnsureFirstPage(size_t position) {
    const auto fetch = [this](int section) { return FetchText(BuildSectionUrl(*m_doc, section, m_homeUrl)); };
    return imagepages::FindSectionRange(m_index.sections, position, m_index.pageCount, fetch) ==
           imagepages::RangeStatus::Ok;
}

bool UsptoNavigation::FindSectionPages() {
    if (!m_doc || !m_index.loaded)
        return false;
    bool ok = true;
    for (int k = 1; k <= 4; ++k)
        if (const auto position = m_index.sections.Find(SectionNameFor(k)))
            ok = EnsureFirstPage(*position);
    return ok;
}

void UsptoNavigation::GoToSection(int k) {
    ViewRuns& runs = m_site.Runs();
    const std::string_view name = SectionNameFor(k);
    if (name.empty() || !m_doc || !m_index.loaded)
        return;
    runs.sectionTitle.clear();
    m_site.SetStatus(std::string(GettingSectionText(k)));
    m_timeOut = false;
    int target = 0;
    // The first section is taken to start at page 1, so it needs no lookup and no fetch.
    if (k == 1) {
        target = 1;
    } else if (const auto position = m_index.sections.Find(name); position && EnsureFirstPage(*position)) {
        target = m_index.sections.records[*position].m_nFirstPage;
    }
    if (m_closed)
        return;
    if (target < 1) {
        // The page shown stays: a failed lookup jumps nowhere.
        m_site.ShowMessage(std::string(m_timeOut ? kSectionTimeOut : kSectionNotFound));
        return;
    }
    runs.sectionTitle = std::string(name);
    // The page is already on screen and no transfer will follow, so the status line is completed
    // here.
    if (target == runs.currentPage) {
        runs.sectionStatus = false;
        m_site.SetStatus(runs.sectionTitle + " - " + std::to_string(target));
        return;
    }
    runs.sectionStatus = true;
    ShowUsptoPage(target);
}

void UsptoNavigation::EndRun() {
    ViewRuns& runs = m_site.Runs();
    if (runs.saving) {
        runs.saving = false;
        runs.saveCounter = runs.currentPage;
    } else if (runs.printing) {
        runs.printing = false;
        runs.printCounter = runs.currentPage;
    }
    runs.playback = false;
    m_site.EndRun();
}

} // namespace viewer
