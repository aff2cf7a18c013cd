// The CIPO engine on a recording host that fetches through the real downloader from the
// simulated CIPO pages on 127.0.0.1, and merges through the real PDF component.
#pragma once

#include "cipo/CEngine_CIPO.h"
#include "desktop/Desktop.h"
#include "officesim/CipoPages.h"
#include "officesim/Simulator.h"
#include "shell/CDownloadDataPath.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CipoTestHost : public cipo::CipoEngineHost, public DownloadRowSink, public desktop::EventPump {
public:
    std::string CipoHost() const override { return host; }
    cipo::SearchTerms SearchFields() const override { return terms; }
    bool ImagesChosen() const override { return images; }
    bool FullScope() const override { return full; }
    bool SectionChosen(int s) const override { return chosen[static_cast<size_t>(s)]; }
    void ChooseAllSections() override { chosen.fill(true); }
    bool OpenImagesAfterDownload() const override { return openImages; }
    bool OpenHtmlAfterDownload() const override { return openHtml; }
    int FirstQueueRow() const override { return firstRow; }
    int EndQueueRow() const override { return static_cast<int>(queue.size()); }
    std::string QueueNumber(int row) const override { return queue.at(static_cast<size_t>(row)); }
    void SetRowText(int row, std::string_view text) override;
    void ShowRow(int) override {}
    void BeginRow() override { ++rowsBegun; }
    void SetBoxText(int box, std::string_view text) override;
    void SetSectionStatus(bool, bool) override {}
    void ShowResultStatus(int code) override;
    void SetStatusMessage(std::string_view text) override;
    std::filesystem::path PrepareSaveFolder(std::string_view number) override;
    cipo::FetchResult FetchUrl(const cipo::FetchRequest& request) override;
    bool TrashFile(const std::filesystem::path& file) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool) override {
        opened.push_back(file);
        return true;
    }
    void SetSectionFile(int s, const std::filesystem::path& file) override {
        sectionFiles[static_cast<size_t>(s)] = file;
    }
    void SetAbstractHtml(const std::filesystem::path& file) override { abstractHtml = file; }
    void SetClaimsHtml(const std::filesystem::path& file) override { claimsHtml = file; }
    void SetLastDocument(const std::filesystem::path& file) override { lastDocument = file; }
    // DownloadRowSink: the downloader's progress texts.
    void SetItemText(int row, int column, const std::string& text) override;
    void Pump() override {
        if (onPump)
            onPump();
    }

    CDownloadDataPath downloader;
    CEngine_CIPO* engine = nullptr;
    std::string host;
    cipo::SearchTerms terms;
    bool images = true, full = true;
    std::array<bool, 6> chosen{};
    bool openImages = false, openHtml = false;
    std::vector<std::string> queue;
    int firstRow = 0;
    int rowsBegun = 0;
    std::map<int, std::string> rows;
    std::vector<std::string> rowHistory;
    std::map<int, std::string> boxes;
    std::vector<std::pair<int, std::string>> boxHistory;
    std::string pane;
    std::vector<std::string> paneHistory;
    std::filesystem::path saveDir, trashDir;
    std::vector<std::filesystem::path> trashed, opened;
    std::array<std::filesystem::path, 6> sectionFiles;
    std::filesystem::path abstractHtml, claimsHtml, lastDocument;
    std::vector<std::string> urls;
    std::function<void()> onPump;
};

class CipoEngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a search from page 1 and then every further page, as Next would.
    void SearchAllPages();
    // Queues `number` and downloads it.
    void Download(const std::string& number);
    // Requests the simulator logged whose path starts with `prefix`.
    std::vector<officesim::CipoRequest> Requests(const std::string& prefix);
    std::filesystem::path PatentFolder(const std::string& number) const {
        return host.saveDir / "CIPO" / number;
    }
    void SetDocument(const std::string& number, const officesim::CipoDocument& doc);
    bool HistoryHas(const std::string& text) const;

    officesim::CipoPages sim;
    officesim::Simulator server;
    std::filesystem::path root;
    CipoTestHost host;
    CEngine_CIPO engine;
    desktop::RecordingMessageSink messages;
};
