// A page core on a memory view and a recording shell, talking to the simulated EPO pages on
// 127.0.0.1 through the real downloader.
#pragma once

#include "epo/CPage_EPO.h"
#include "officesim/EpoPages.h"
#include "testing/RecordingMessageSink.h"

#include "officesim/Simulator.h"
#include "testing/MemoryPageView.h"
#include "testing/RecordingOfficeShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

class EpoFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Types a term into a search field the way the panel does (text, then the change event).
    void Type(int field, const std::string& text);
    // Types `term` into the title field and presses Search.
    void SearchFor(const std::string& term = "widget");
    // Selects result row `row` and clicks the list.
    void SelectResult(int row);
    // Requests the simulator logged for `path`.
    std::vector<officesim::EpoRequest> Requests(const std::string& path);
    std::string Status() const { return shell.panes[1]; }
    std::string Title() const { return shell.panes[0]; }
    std::string Cell(int list, int row, int column) const { return view.GetCell(list, row, column); }

    officesim::EpoPages sim;
    officesim::Simulator server;
    int port = 0;
    std::filesystem::path root;
    offices::MemoryPageView view;
    offices::RecordingOfficeShell shell;
    // Messages of the shared classes (the merge) go through the desktop's message sink.
    desktop::RecordingMessageSink messages;
    std::unique_ptr<CPage_EPO> page;
};
