// The fixture of the tests of Brevant's real main window, under a display (xvfb-run): a private
// settings root and save folder, a simulated office on 127.0.0.1, the preferences the
// installation writes, the component the office needs, and the main window with its four tabs,
// opened as the program opens it.
#pragma once

#include "officesim/Simulator.h"
#include "shellui/CBrevantDlg.h"
#include "shellui/CMyPropertySheet.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"
#include "testing/WxTestEvents.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace brevanttest {

// The component a tab downloads with, created as the program creates it at start-up.
enum class Component { Pdf, Image };

// How a test starts its office and the window.
struct OfficeStart {
    const char* folder; // the name of the test's folder, before a unique ending
    int tab;            // the tab the program starts on: the office's own
    // The preference naming the office's host, set to the simulator's; without one the office's
    // own host names are sent to the simulator.
    const char* hostSetting = nullptr;
    int total = 0; // the hits of a search, when not the simulated office's default
    std::vector<std::pair<std::string, std::string>> preferences = {}; // further values of the office
    Component component = Component::Pdf;
};

// Runs every test of the program under wx in a private home, so the trash and the desktop's
// folders of the run go there; `beforeToolkit` runs before the toolkit starts.
int RunWindowTests(int argc, char** argv, const std::function<void()>& beforeToolkit = {});

class MainWindowTest : public testing::Test {
protected:
    explicit MainWindowTest(OfficeStart start) : m_start(std::move(start)) {}

    // Makes the test's folder with its settings root, sends messages to m_messages, starts the
    // simulator, writes the installation's preferences with the office's, loads them, creates
    // the office's component and opens the main window.
    void SetUp() override;

    // Closes the window, lets the office's stalled answers go, stops the simulator and removes
    // the test's folder.
    void TearDown() override;

    wxString Pane(int pane) const;

    // The user's and the event loop's part, as testsupport gives them.
    static void Flush() { testsupport::Flush(); }
    static bool Click(wxWindow* button) { return testsupport::Click(button); }

    fs::path m_dir;
    desktop::RecordingMessageSink m_messages;
    officesim::Simulator m_sim;
    CBrevantDlg* m_window = nullptr;
    const OfficeStart m_start;

private:
    // Registers the office's pages with the simulator, before it starts.
    virtual void PrepareOffice() = 0;
    virtual void ReleaseStalls() = 0;

    std::optional<testsupport::TempFolder> m_folder;
};

// The main window with the tab of one office, whose pages the simulator serves.
template <class Pages, class Panel> class OfficeWindowTest : public MainWindowTest {
protected:
    explicit OfficeWindowTest(const OfficeStart& start) : MainWindowTest(start) {
        if (start.total)
            Configure([&](auto& config) { config.total = start.total; });
    }

    // Opens the window and finds the office's panel on its tab.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        m_panel = dynamic_cast<Panel*>(m_window->GetSheet().GetPage(m_start.tab));
        ASSERT_NE(m_panel, nullptr);
    }

    // Changes how the simulated office answers, under its lock.
    template <class Change> void Configure(Change change) {
        auto lock = m_pages.Lock();
        change(m_pages.config);
    }

    Pages m_pages;
    Panel* m_panel = nullptr;

private:
    void PrepareOffice() override { m_pages.Register(m_sim); }
    void ReleaseStalls() override { m_pages.ReleaseStalls(); }
};

} // namespace brevanttest
