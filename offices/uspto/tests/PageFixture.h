// The USPTO page core on a memory view and a recording shell, talking to the simulated USPTO
// servers on 127.0.0.1 (the office host names go there through the host map).
#pragma once

#include "uspto/CPage_USPTO.h"

#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"
#include "testing/MemoryPageView.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RecordingOfficeShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class UsptoPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Types into an edit the way the panel does (text, then the change event).
    void Type(int id, const std::string& text);
    // Picks item `position` of a combo and sends its change event.
    void Pick(int id, int position);
    void Click(int id); // a radio or check box, then its handler
    // Types `term` into Term 1 and presses Search.
    void SearchFor(const std::string& term = "golf");
    void SelectResults(std::initializer_list<int> rows);
    void SwitchToDownloadMode();
    std::string Status() const { return shell.panes[1]; }
    std::string Title() const { return shell.panes[0]; }
    std::string Cell(int list, int row, int column) const { return view.GetCell(list, row, column); }
    void Configure(const std::function<void(officesim::UsptoConfig&)>& change);

    officesim::UsptoPages sim;
    officesim::Simulator server;
    std::filesystem::path root;
    offices::MemoryPageView view;
    offices::RecordingOfficeShell shell;
    desktop::RecordingMessageSink messages;
    std::unique_ptr<CPage_USPTO> page;
};
