#include "usptotesting/RecordingUsptoHost.h"

#include "shell/CBrevantApp.h"
#include "uspto/UsptoIds.h"

namespace fs = std::filesystem;

void RecordingUsptoHost::SetRowText(int row, std::string_view text) {
    rows[row].emplace_back(text);
}

void RecordingUsptoHost::StartRow(int row, std::string_view number, std::string_view progress) {
    panes[1].push_back(" Downloading  " + std::string(number));
    SetRowText(row, progress);
    SetSectionStatus(true, false);
}

void RecordingUsptoHost::SetBoxText(int box, std::string_view text) {
    boxes[box] = std::string(text);
    boxHistory[box].emplace_back(text);
}

void RecordingUsptoHost::SetSectionStatus(bool bQueued, bool) {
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

void RecordingUsptoHost::ShowResultStatus(int code) {
    statusCodes.push_back(code);
    panes[1].push_back(m_engine.ResultStatusText(code, searchAborted));
}

std::filesystem::path RecordingUsptoHost::SectionFile(int section) const {
    auto it = sectionFiles.find(section);
    return it == sectionFiles.end() ? fs::path() : it->second;
}

bool RecordingUsptoHost::PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) {
    folder = saveDir / "USPTO" / (bPatentFolder ? std::string(documentName) : std::string("Temp"));
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder);
}

offices::FetchReply RecordingUsptoHost::Fetch(const offices::FetchRequest& request) {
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

CPdfComponent& RecordingUsptoHost::PdfComponent() {
    return theApp.m_pdfComponent;
}

CRaskelComponent& RecordingUsptoHost::ImageComponent() {
    return theApp.m_imageComponent;
}

int RecordingUsptoHost::TrashFiles(const fs::path& from, std::string_view prefix,
                                   std::string_view extension) {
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

std::string RecordingUsptoHost::Preference(std::string_view name, std::string_view fallback) const {
    auto it = preferences.find(name);
    return it == preferences.end() ? std::string(fallback) : it->second;
}

std::filesystem::path RecordingUsptoHost::GetLastFile(offices::LastFile which) const {
    auto it = lastFiles.find(which);
    return it == lastFiles.end() ? fs::path() : it->second;
}
