#include "CipoEngineFixture.h"

#include "component/Component.h"
#include "shell/CBrevantApp.h"

#include <algorithm>
#include <unistd.h>

void CipoTestHost::SetRowText(int row, std::string_view text) {
    rows[row] = std::string(text);
    rowHistory.emplace_back(text);
}

void CipoTestHost::SetItemText(int row, int column, const std::string& text) {
    if (column == 2)
        SetRowText(row, text);
}

void CipoTestHost::SetBoxText(int box, std::string_view text) {
    boxes[box] = std::string(text);
    boxHistory.emplace_back(box, std::string(text));
}

void CipoTestHost::SetStatusMessage(std::string_view text) {
    pane = std::string(text);
    paneHistory.push_back(pane);
}

void CipoTestHost::ShowResultStatus(int code) {
    SetStatusMessage(engine->ResultStatusText(code, false));
}

std::filesystem::path CipoTestHost::PrepareSaveFolder(std::string_view number) {
    const auto folder = saveDir / "CIPO" / (number.empty() ? std::string("Temp") : std::string(number));
    std::filesystem::create_directories(folder);
    return folder;
}

cipo::FetchResult CipoTestHost::FetchUrl(const cipo::FetchRequest& request) {
    urls.push_back(request.url);
    auto& d = downloader;
    d.m_bCIPO = 1;
    d.m_strCipoHost = host;
    d.m_bSaveToFile = request.file.empty() ? 0 : 1;
    d.m_strFilePath = request.file.string();
    d.m_bHtmlPage = request.htmlPage ? 1 : 0;
    d.m_strLabel = request.label;
    d.m_strPercentLabel = request.percentLabel;
    d.m_nPage = 1;
    d.m_nPageCount = 0;
    d.m_nListRow = request.row;
    d.m_pList = this;
    d.m_bDone = 1;
    d.Open(request.url);
    while (!d.m_bDone)
        d.WaitStep();
    return cipo::FetchResult{d.m_bSuccess != 0, d.m_nHttpStatus, d.m_strText};
}

bool CipoTestHost::TrashFile(const std::filesystem::path& file) {
    std::filesystem::create_directories(trashDir);
    std::error_code ec;
    std::filesystem::rename(file, trashDir / file.filename(), ec);
    if (ec)
        return false;
    trashed.push_back(file);
    return true;
}

void CipoEngineFixture::SetUp() {
    sim.Register(server);
    ASSERT_TRUE(server.Start());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("cipo-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "settings");
    setenv("SUITE_SETTINGS_DIR", (root / "settings").c_str(), 1);
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(PDF_COMPONENT, &error), 0) << error;
    ASSERT_TRUE(theApp.m_pdfComponent.CreateDispatch(&error)) << error;
    desktop::SetMessageSink(&messages);
    desktop::SetEventPump(&host);
    host.engine = &engine;
    host.host = "127.0.0.1:" + std::to_string(server.Port());
    host.saveDir = root / "save";
    host.trashDir = root / "trash";
}

void CipoEngineFixture::TearDown() {
    sim.ReleaseStalls();
    server.Stop();
    desktop::SetEventPump(nullptr);
    desktop::SetMessageSink(nullptr);
    theApp.m_pdfComponent.ReleaseDispatch();
    std::filesystem::remove_all(root);
}

void CipoEngineFixture::SearchAllPages() {
    engine.m_vecHits.clear();
    engine.m_nCurrentPage = 1;
    engine.m_bLastPage = 0;
    engine.m_nPageCount = 1;
    if (!engine.Search(host))
        return;
    while (engine.m_nCurrentPage < engine.m_nPageCount && !engine.m_bLastPage) {
        ++engine.m_nCurrentPage;
        if (!engine.Search(host)) {
            --engine.m_nCurrentPage;
            return;
        }
    }
}

void CipoEngineFixture::Download(const std::string& number) {
    host.firstRow = static_cast<int>(host.queue.size());
    host.queue.push_back(number);
    host.abstractHtml.clear();
    host.claimsHtml.clear();
    host.lastDocument.clear();
    engine.DownloadAll(host);
}

std::vector<officesim::CipoRequest> CipoEngineFixture::Requests(const std::string& prefix) {
    auto lock = sim.Lock();
    std::vector<officesim::CipoRequest> out;
    for (const auto& r : sim.requests) {
        if (r.path.rfind(prefix, 0) == 0)
            out.push_back(r);
    }
    return out;
}

void CipoEngineFixture::SetDocument(const std::string& number, const officesim::CipoDocument& doc) {
    auto lock = sim.Lock();
    sim.config.documents[number] = doc;
}

bool CipoEngineFixture::HistoryHas(const std::string& text) const {
    return std::find(host.rowHistory.begin(), host.rowHistory.end(), text) != host.rowHistory.end();
}
