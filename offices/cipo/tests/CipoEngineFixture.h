// The CIPO engine on a recording host that fetches through the real downloader from the
// simulated CIPO pages on 127.0.0.1, and merges through the real PDF component.
#pragma once

#include "cipo/CEngine_CIPO.h"
#include "cipo/CipoIds.h"
#include "desktop/Desktop.h"
#include "officesim/CipoPages.h"
#include "officesim/Simulator.h"
#include "testing/RecordingEngineHost.h"
#include "testing/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The recording host with the CIPO search fields and section choices by name.
class CipoTestHost : public offices::RecordingEngineHost {
public:
    // The search fields, by name.
    void SetTerms(const cipo::SearchTerms& terms);
    // Sections scope with the given sections (section order); Full scope when empty.
    void ChooseSections(std::vector<bool> sections);
    std::vector<std::filesystem::path> OpenedFiles() const;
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
    bool PaneHas(const std::string& text) const;
    std::string Pane() const {
        return host.statusMessages.empty() ? std::string() : host.statusMessages.back();
    }
    std::string Row(int row) const { return host.Row(row); }
    std::string Box(int id) const { return host.Box(id); }
    std::string SectionBox(int section) const {
        return host.Box(cipo::kSectionStatusIds[static_cast<size_t>(section)]);
    }

    officesim::CipoPages sim;
    officesim::Simulator server;
    std::filesystem::path root;
    CipoTestHost host;
    CEngine_CIPO engine;
    CPdfComponent pdf;
    desktop::RecordingMessageSink messages;
};
