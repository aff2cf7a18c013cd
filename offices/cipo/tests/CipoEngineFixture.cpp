/*
 * Wires the engine, the downloader and the PDF component to a simulated CIPO server, so a test can
 * run whole searches and downloads and then look at what was requested and shown. SetUp starts the
 * server first, because its port becomes part of the host name given to both the engine and the
 * downloader. Tests then drive the engine through SearchAllPages or Download and read the outcome
 * from the simulator's request log and the host's records. The log and the simulator's settings
 * are shared with the server, so the helpers hold sim.Lock() while they touch them.
 */
#include "CipoEngineFixture.h"

#include "testing/OfficeTestBed.h"

#include <algorithm>
#include <iterator>

void CipoTestHost::SetTerms(const cipo::SearchTerms& t) {
    // The position in this array is the key in terms: anyText goes to 0 and cpcClass to 10.
    // Reordering the list, or adding a field without raising the loop's 11, puts text under the
    // wrong key or drops it.
    const std::string* fields[] = {&t.anyText,       &t.title,    &t.abstract,  &t.inventor,
                                   &t.intlPubNumber, &t.claims,   &t.applicant, &t.owner,
                                   &t.pctNumber,     &t.ipcClass, &t.cpcClass};
    terms.clear();
    for (int i = 0; i < 11; ++i)
        terms[i] = *fields[i];
    terms[cipo::kCountryField] = std::to_string(t.inventorCountry);
}

void CipoTestHost::ChooseSections(std::vector<bool> sections) {
    choices.sections = !sections.empty();
    choices.section = std::move(sections);
}

std::vector<std::filesystem::path> CipoTestHost::OpenedFiles() const {
    std::vector<std::filesystem::path> files;
    for (const auto& [file, quiet] : opened)
        files.push_back(file);
    return files;
}

void CipoEngineFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(offices::ServePages(sim, server));
    root = offices::MakeTestFolder("cipo");
    ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(PDF_COMPONENT, pdf));
    offices::UseTestFolder(host, root, messages);
    // The page shows the engine's text of each result code in the pane.
    host.resultText = [this](int code) { return engine.ResultStatusText(code, host.searchAborted); };
    host.pdf = &pdf;
    host.subfolder = "CIPO";
    host.choices.images = true;
    engine.m_strHost = "127.0.0.1:" + std::to_string(server.Port());
    host.downloader.m_bCIPO = 1;
    host.downloader.m_strCipoHost = engine.m_strHost;
}

void CipoEngineFixture::TearDown() {
    offices::StopOfficeTest(sim, server, pdf, root);
}

void CipoEngineFixture::SearchAllPages() {
    engine.m_vecHits.clear();
    // With a page count of 1 the loop below runs only if the first Search raises the count.
    engine.m_nCurrentPage = 1;
    engine.m_bLastPage = 0;
    engine.m_nPageCount = 1;
    if (!engine.Search(host))
        return;
    while (engine.m_nCurrentPage < engine.m_nPageCount && !engine.m_bLastPage) {
        ++engine.m_nCurrentPage;
        if (!engine.Search(host)) {
            // Steps back so that the page number stays on the last page that was read.
            --engine.m_nCurrentPage;
            return;
        }
    }
}

void CipoEngineFixture::Download(const std::string& number) {
    // Taken before the push, so it is the index of the new item: with two items queued it is 2.
    host.firstQueueRow = static_cast<int>(host.queue.size());
    host.queue.push_back(DownloadItem{number, "", "", ""});
    host.lastFiles.clear();
    host.opened.clear();
    engine.DownloadAll(host);
}

std::vector<officesim::CipoRequest> CipoEngineFixture::Requests(const std::string& prefix) {
    auto lock = sim.Lock();
    std::vector<officesim::CipoRequest> out;
    std::copy_if(sim.requests.begin(), sim.requests.end(), std::back_inserter(out),
                 [&](const auto& r) { return r.path.rfind(prefix, 0) == 0; });
    return out;
}

void CipoEngineFixture::SetDocument(const std::string& number, const officesim::CipoDocument& doc) {
    auto lock = sim.Lock();
    sim.config.documents[number] = doc;
}

bool CipoEngineFixture::HistoryHas(const std::string& text) const {
    return std::any_of(host.rowHistory.begin(), host.rowHistory.end(),
                       [&](const auto& entry) { return entry.second == text; });
}

bool CipoEngineFixture::PaneHas(const std::string& text) const {
    return std::find(host.statusMessages.begin(), host.statusMessages.end(), text) !=
           host.statusMessages.end();
}
