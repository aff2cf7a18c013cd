// An engine host for tests and benchmarks: it fetches through a real downloader, keeps the
// page folders under `saveDir`, moves "trashed" files into `trashDir` and records every row,
// box and pane text. It is also the event pump, so a test can press Stop inside a wait.
#pragma once

#include "uspto/CEngine_USPTO.h"

#include "desktop/Desktop.h"
#include "shell/CDownloadDataPath.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class RecordingUsptoHost : public offices::EngineHost, public desktop::EventPump {
public:
    explicit RecordingUsptoHost(CEngine_USPTO& engine) : m_engine(engine) {}

    void SetRowText(int row, std::string_view text) override;
    void StartRow(int row, std::string_view number, std::string_view progress) override;
    void SetBoxText(int box, std::string_view text) override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    void SetStatusMessage(const std::string& text) override { panes[1].push_back(text); }
    void SetStatusTitle(const std::string& text) override { panes[0].push_back(text); }
    void ShowResultStatus(int code) override;
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::string SearchTerm(int) const override { return {}; }
    bool SearchAborted() const override { return searchAborted; }
    int ResultsPerPage() const override { return 50; }
    int MaxResults() const override { return 0; }
    offices::DownloadChoices Choices() const override { return choices; }
    const std::vector<DownloadItem>& Queue() const override { return queue; }
    int FirstQueueRow() const override { return firstRow; }
    int EndQueueRow() const override { return static_cast<int>(queue.size()); }
    void SetSectionFile(int section, const std::filesystem::path& file) override {
        sectionFiles[section] = file;
    }
    std::filesystem::path SectionFile(int section) const override;
    bool PrepareSaveFolder(bool bPatentFolder, std::string_view documentName) override;
    std::filesystem::path Folder() const override { return folder; }
    offices::FetchReply Fetch(const offices::FetchRequest& request) override;
    CPdfComponent& PdfComponent() override;
    CRaskelComponent& ImageComponent() override;
    int TrashFiles(const std::filesystem::path& folder, std::string_view prefix,
                   std::string_view extension) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool) override {
        opened.push_back(file);
        return true;
    }
    std::string Preference(std::string_view name, std::string_view fallback) const override;
    void SetLastFile(offices::LastFile which, const std::filesystem::path& file) override {
        lastFiles[which] = file;
    }
    std::filesystem::path GetLastFile(offices::LastFile which) const override;
    void Pump() override {
        if (onPump)
            onPump();
    }

    CDownloadDataPath downloader;
    std::filesystem::path saveDir, trashDir, folder;
    std::vector<DownloadItem> queue;
    int firstRow = 0;
    bool searchAborted = false;
    offices::DownloadChoices choices;
    std::map<std::string, std::string, std::less<>> preferences;
    // Row texts by row, in the order written; box texts by box (last one and history).
    std::map<int, std::vector<std::string>> rows;
    std::map<int, std::string> boxes;
    std::map<int, std::vector<std::string>> boxHistory;
    std::vector<std::string> panes[2];
    std::vector<int> statusCodes;
    std::vector<std::string> messages;
    std::map<int, std::filesystem::path> sectionFiles;
    std::map<offices::LastFile, std::filesystem::path> lastFiles;
    std::vector<std::filesystem::path> trashed, opened;
    std::vector<std::string> fetched; // every URL asked for
    std::function<void()> onPump;

private:
    CEngine_USPTO& m_engine;
};
