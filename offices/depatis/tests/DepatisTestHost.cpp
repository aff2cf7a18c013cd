#include "DepatisTestHost.h"

#include "depatis/CEngine_DEPATIS.h"
#include "shell/CBrevantApp.h"

DepatisTestHost::DepatisTestHost() {
    downloader.m_bDEPATIS = 1;
}

void DepatisTestHost::SetRowText(int row, std::string_view text) {
    rows[row] = std::string(text);
}

void DepatisTestHost::StartRow(int row, std::string_view number, std::string_view progress) {
    panes[1] = " Downloading  " + std::string(number);
    SetRowText(row, progress);
    SetSectionStatus(true, false);
}

void DepatisTestHost::SetBoxText(int box, std::string_view text) {
    boxes[box].emplace_back(text);
}

void DepatisTestHost::SetSectionStatus(bool bQueued, bool bDone) {
    if (bDone && !bQueued) {
        for (int s = 0; s < depatis::kSectionCount; ++s) {
            if (choices.Section(static_cast<size_t>(s)))
                SetBoxText(depatis::kSectionStatusIds[s], "N/A");
        }
        return;
    }
    SetBoxText(depatis::IDC_HTML_STATUS, bQueued ? "Queued.." : "");
    SetBoxText(depatis::IDC_IMAGES_STATUS, bQueued && choices.images ? "Queued.." : "");
    for (int s = 0; s < depatis::kSectionCount; ++s) {
        const bool chosen = choices.Section(static_cast<size_t>(s));
        SetBoxText(depatis::kSectionStatusIds[s], bQueued && choices.images && chosen ? "Queued.."
                                                  : bDone && chosen                   ? "N/A"
                                                                                      : "");
    }
}

std::string DepatisTestHost::SearchTerm(int field) const {
    auto it = terms.find(field);
    return it == terms.end() ? std::string() : it->second;
}

std::filesystem::path DepatisTestHost::SectionFile(int section) const {
    auto it = sectionFiles.find(section);
    return it == sectionFiles.end() ? std::filesystem::path() : it->second;
}

bool DepatisTestHost::PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) {
    folder = saveDir / "DEPATIS" / (bPatentFolder ? std::string(documentName) : std::string("Temp"));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return !ec;
}

offices::FetchReply DepatisTestHost::Fetch(const offices::FetchRequest& request) {
    urls.push_back(request.url);
    auto& dl = downloader;
    dl.m_strDepatisHost = host;
    dl.m_bSaveToFile = request.file.empty() ? 0 : 1;
    dl.m_strFilePath = request.file.string();
    dl.m_bHtmlPage = request.htmlLabel.empty() ? 0 : 1;
    dl.m_strLabel = request.htmlLabel;
    dl.m_nPage = request.page;
    dl.m_nPageCount = request.pageCount;
    dl.m_nListRow = request.row;
    dl.m_bDone = 1;
    dl.Open(request.url);
    while (!dl.m_bDone)
        dl.WaitStep();
    dl.m_bHtmlPage = 0;
    return offices::FetchReply{dl.m_bSuccess != 0, dl.m_nHttpStatus, dl.m_strText};
}

CPdfComponent& DepatisTestHost::PdfComponent() {
    return theApp.m_pdfComponent;
}

CRaskelComponent& DepatisTestHost::ImageComponent() {
    return theApp.m_imageComponent;
}

int DepatisTestHost::TrashFiles(const std::filesystem::path& from, std::string_view prefix,
                                std::string_view extension) {
    std::error_code ec;
    std::filesystem::create_directories(trashDir, ec);
    int moved = 0;
    std::vector<std::filesystem::path> matches;
    for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() >= extension.size() + prefix.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            matches.push_back(entry.path());
    }
    for (const auto& file : matches) {
        std::filesystem::rename(file, trashDir / file.filename(), ec);
        if (!ec) {
            trashed.push_back(file);
            ++moved;
        }
    }
    return moved;
}

bool DepatisTestHost::OpenPatentFile(const std::filesystem::path& file, bool) {
    opened.push_back(file);
    return true;
}

std::string DepatisTestHost::Preference(std::string_view name, std::string_view fallback) const {
    auto it = preferences.find(std::string(name));
    return it == preferences.end() ? std::string(fallback) : it->second;
}

std::filesystem::path DepatisTestHost::GetLastFile(offices::LastFile which) const {
    auto it = lastFiles.find(which);
    return it == lastFiles.end() ? std::filesystem::path() : it->second;
}

void DepatisTestHost::PressStop() {
    downloader.Abort();
    if (onStop)
        onStop();
}
