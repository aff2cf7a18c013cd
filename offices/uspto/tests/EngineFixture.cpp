#include "EngineFixture.h"

#include "component/Component.h"
#include "http/Session.h"
#include "officesim/Fixtures.h"
#include "shell/CBrevantApp.h"
#include "testing/TempFolder.h"
#include "uspto/UsptoIds.h"

#include <algorithm>
#include <unistd.h>

namespace fs = std::filesystem;

void UsptoHost::SetRowText(int row, std::string_view text) {
    rows[row].emplace_back(text);
}

void UsptoHost::StartRow(int row, std::string_view number, std::string_view progress) {
    panes[1].push_back(" Downloading  " + std::string(number));
    SetRowText(row, progress);
    SetSectionStatus(true, false);
}

void UsptoHost::SetBoxText(int box, std::string_view text) {
    boxes[box] = std::string(text);
    boxHistory[box].emplace_back(text);
}

void UsptoHost::SetSectionStatus(bool bQueued, bool) {
    using namespace uspto;
    if (bQueued) {
        SetBoxText(IDC_TEXT_STATUS, "Queued..");
        SetBoxText(IDC_IMAGES_STATUS, choices.images ? "Queued.." : "");
        const int boxIds[] = {IDC_FRONT_STATUS, IDC_DRAWINGS_STATUS, IDC_SPEC_STATUS, IDC_CLAIMS_STATUS};
        for (int s = 0; s < kSectionCount; ++s)
            SetBoxText(boxIds[s],
                       choices.images && choices.sections && choices.Section(static_cast<size_t>(s))
                           ? "Queued.."
                           : " ");
    } else {
        SetBoxText(IDC_TEXT_STATUS, "");
        SetBoxText(IDC_IMAGES_STATUS, "");
        for (int box : {IDC_FRONT_STATUS, IDC_DRAWINGS_STATUS, IDC_SPEC_STATUS, IDC_CLAIMS_STATUS})
            SetBoxText(box, " ");
    }
}

void UsptoHost::ShowResultStatus(int code) {
    statusCodes.push_back(code);
    panes[1].push_back(m_engine.ResultStatusText(code, searchAborted));
}

std::filesystem::path UsptoHost::SectionFile(int section) const {
    auto it = sectionFiles.find(section);
    return it == sectionFiles.end() ? fs::path() : it->second;
}

bool UsptoHost::PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) {
    folder = saveDir / "USPTO" / (bPatentFolder ? std::string(documentName) : std::string("Temp"));
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder);
}

offices::FetchReply UsptoHost::Fetch(const offices::FetchRequest& request) {
    fetched.push_back(request.url);
    auto& dl = downloader;
    dl.m_bSaveToFile = request.file.empty() ? 0 : 1;
    dl.m_strFilePath = request.file.string();
    dl.m_bHtmlPage = request.htmlLabel.empty() ? 0 : 1;
    dl.m_strLabel = request.htmlLabel;
    dl.m_nPage = request.page;
    dl.m_nPageCount = request.pageCount;
    dl.m_nListRow = request.row;
    dl.m_bUSPTO = 1;
    dl.m_nUsptoDatabase = m_engine.m_nDatabase;
    dl.m_bDone = 1;
    dl.Open(request.url);
    while (!dl.m_bDone)
        dl.WaitStep();
    offices::FetchReply reply;
    reply.ok = dl.m_bSuccess != 0;
    reply.httpStatus = dl.m_nHttpStatus;
    reply.text = dl.m_strText;
    return reply;
}

CPdfComponent& UsptoHost::PdfComponent() {
    return theApp.m_pdfComponent;
}

CRaskelComponent& UsptoHost::ImageComponent() {
    return theApp.m_imageComponent;
}

int UsptoHost::TrashFiles(const fs::path& from, std::string_view prefix, std::string_view extension) {
    int count = 0;
    std::error_code ec;
    fs::create_directories(trashDir, ec);
    std::vector<fs::path> matches;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() >= extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            matches.push_back(entry.path());
    }
    for (const auto& file : matches) {
        fs::rename(file, trashDir / file.filename(), ec);
        trashed.push_back(file);
        ++count;
    }
    return count;
}

std::string UsptoHost::Preference(std::string_view name, std::string_view fallback) const {
    auto it = preferences.find(name);
    return it == preferences.end() ? std::string(fallback) : it->second;
}

std::filesystem::path UsptoHost::GetLastFile(offices::LastFile which) const {
    auto it = lastFiles.find(which);
    return it == lastFiles.end() ? fs::path() : it->second;
}

void UsptoEngineTest::SetUp() {
    sim.Register(server);
    ASSERT_TRUE(server.Start());
    std::vector<http::HostMapping> map;
    for (const auto& h : server.Hosts())
        map.push_back(http::HostMapping{h, 0, "127.0.0.1", server.Port()});
    http::SetHostMap(map);

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("uspto-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(root);
    fs::create_directories(root / "save");
    fs::create_directories(root / "settings");
    setenv("SUITE_SETTINGS_DIR", (root / "settings").c_str(), 1);
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(RASKEL_COMPONENT, &error), 0) << error;
    ASSERT_TRUE(theApp.m_imageComponent.CreateDispatch(&error)) << error;
    desktop::SetMessageSink(&messages);
    desktop::SetEventPump(&host);
    host.saveDir = root / "save";
    host.trashDir = root / "trash";
    host.choices.images = true;
    host.choices.section.assign(uspto::kSectionCount, false);
}

void UsptoEngineTest::TearDown() {
    sim.ReleaseStalls();
    server.Stop();
    desktop::SetEventPump(nullptr);
    desktop::SetMessageSink(nullptr);
    theApp.m_imageComponent.ReleaseDispatch();
    fs::remove_all(root);
}

bool UsptoEngineTest::SearchFor(uspto::SearchForm form, int database) {
    engine.m_form = form;
    engine.m_nDatabase = database;
    engine.m_nCurrentPage = 1;
    engine.m_vecHits.clear();
    engine.m_strNextLink.clear();
    return engine.Search(host);
}

void UsptoEngineTest::Download(const std::vector<std::string>& numbers, bool downloadMode) {
    host.firstRow = static_cast<int>(host.queue.size());
    for (const auto& n : numbers)
        host.queue.push_back(DownloadItem{n, "", "", ""});
    engine.m_nMode = downloadMode ? 1 : 0;
    engine.DownloadAll(host);
}

void UsptoEngineTest::SetSections(std::initializer_list<int> sections) {
    host.choices.sections = true;
    host.choices.section.assign(uspto::kSectionCount, false);
    for (int s : sections)
        host.choices.section[static_cast<size_t>(s)] = true;
}

std::string UsptoEngineTest::LastRow(int row) const {
    auto it = host.rows.find(row);
    return it == host.rows.end() || it->second.empty() ? "" : it->second.back();
}

std::vector<std::string> UsptoEngineTest::Files(const std::string& number) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(PatentFolder(number), ec))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> UsptoEngineTest::Labels(const fs::path& tiff) const {
    const std::string bytes = testsupport::ReadFile(tiff);
    std::vector<std::string> out;
    const size_t count = officesim::CountTiffPages(bytes);
    for (size_t i = 0; i < count; ++i)
        out.push_back(officesim::ReadTiffLabel(bytes, static_cast<int>(i)).value_or("?"));
    return out;
}

std::vector<officesim::UsptoRequest> UsptoEngineTest::Requests(const std::string& path) {
    auto lock = sim.Lock();
    std::vector<officesim::UsptoRequest> out;
    for (const auto& r : sim.requests) {
        if (r.path == path)
            out.push_back(r);
    }
    return out;
}

void UsptoEngineTest::Configure(const std::function<void(officesim::UsptoConfig&)>& change) {
    auto lock = sim.Lock();
    change(sim.config);
}
