// The USPTO engine on a recording host that fetches through the real downloader from the
// simulated USPTO servers on 127.0.0.1 (the office host names go there through the host map).
#pragma once

#include "uspto/CEngine_USPTO.h"

#include "desktop/Desktop.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"
#include "shell/CDownloadDataPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class UsptoHost : public offices::EngineHost, public desktop::EventPump {
public:
    explicit UsptoHost(CEngine_USPTO& engine) : m_engine(engine) {}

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

class UsptoEngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one search with the form and database given, from page 1.
    bool SearchFor(uspto::SearchForm form, int database = 0);
    // Downloads `numbers` as queued rows (Search mode), or the one number in Download mode.
    void Download(const std::vector<std::string>& numbers, bool downloadMode = false);
    void SetSections(std::initializer_list<int> sections);
    std::string LastRow(int row = 0) const;
    std::string Pane1() const { return host.panes[1].empty() ? "" : host.panes[1].back(); }
    std::filesystem::path PatentFolder(const std::string& number) const {
        return host.saveDir / "USPTO" / number;
    }
    std::vector<std::string> Files(const std::string& number) const;
    // The labels of the pages of a TIFF file, in order.
    std::vector<std::string> Labels(const std::filesystem::path& tiff) const;
    std::vector<officesim::UsptoRequest> Requests(const std::string& path);
    void Configure(const std::function<void(officesim::UsptoConfig&)>& change);

    officesim::UsptoPages sim;
    officesim::Simulator server;
    std::filesystem::path root;
    CEngine_USPTO engine;
    UsptoHost host{engine};
    // Messages of the shared classes (the merge) go through the desktop's message sink.
    desktop::RecordingMessageSink messages;
};
