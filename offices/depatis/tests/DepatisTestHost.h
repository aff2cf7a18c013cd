// An engine host for the DEPATIS engine tests: fetches through a real downloader (so the engine
// talks to the simulator on 127.0.0.1), records every row, box and pane text, moves "trashed"
// files into a folder the test can read and lets a test press Stop while a fetch waits.
#pragma once

#include "offices/EngineHost.h"
#include "shell/CDownloadDataPath.h"

#include "desktop/Desktop.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class DepatisTestHost : public offices::EngineHost, public desktop::EventPump {
public:
    DepatisTestHost();

    void SetRowText(int row, std::string_view text) override;
    void StartRow(int row, std::string_view number, std::string_view progress) override;
    void SetBoxText(int box, std::string_view text) override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    void SetStatusMessage(const std::string& text) override { panes[1] = text; }
    void SetStatusTitle(const std::string& text) override { panes[0] = text; }
    void ShowResultStatus(int code) override { statusCodes.push_back(code); }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

    std::string SearchTerm(int field) const override;
    bool SearchAborted() const override { return searchAborted; }
    int ResultsPerPage() const override { return 50; }
    int MaxResults() const override { return 500; }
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
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;
    std::string Preference(std::string_view name, std::string_view fallback) const override;
    void SetLastFile(offices::LastFile which, const std::filesystem::path& file) override {
        lastFiles[which] = file;
    }
    std::filesystem::path GetLastFile(offices::LastFile which) const override;

    void Pump() override {
        if (onPump)
            onPump();
    }
    // What the page's Stop button does while a fetch waits.
    void PressStop();

    CDownloadDataPath downloader;
    std::string host; // DEPATIS host the clean-up of HTML pages names
    std::map<int, std::string> terms;
    bool searchAborted = false;
    offices::DownloadChoices choices;
    std::vector<DownloadItem> queue;
    int firstRow = 0;
    std::filesystem::path saveDir, trashDir, folder;
    std::map<int, std::string> rows;
    std::map<int, std::vector<std::string>> boxes; // history per box
    std::string panes[2];
    std::vector<int> statusCodes;
    std::vector<std::string> messages;
    std::map<int, std::filesystem::path> sectionFiles;
    std::map<offices::LastFile, std::filesystem::path> lastFiles;
    std::map<std::string, std::string> preferences;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> trashed;
    std::vector<std::string> urls; // every URL fetched
    std::function<void()> onPump;
    // Set by PressStop; the test copies it into the engine as the page does.
    std::function<void()> onStop;
};
