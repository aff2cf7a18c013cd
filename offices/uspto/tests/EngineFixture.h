// The USPTO engine on a recording host that fetches through the real downloader from the
// simulated USPTO servers on 127.0.0.1 (the office host names go there through the host map).
#pragma once

#include "usptotesting/RecordingUsptoHost.h"

#include "desktop/Desktop.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"
#include "shell/CDownloadDataPath.h"
#include "testing/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
    std::string Pane1() const { return host.statusMessages.empty() ? "" : host.statusMessages.back(); }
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
    RecordingUsptoHost host{engine};
    // Messages of the shared classes (the merge) go through the desktop's message sink.
    desktop::RecordingMessageSink messages;
};
