// What a screen reader reads in the real main window, under a display (xvfb-run) and a private
// session bus (dbus-run-session): the status bar's panes, a tab's status boxes and the download
// list's cells must read as the screen shows them, also after they change, once a reader has read
// them before. The reader is read-accessible-texts.py, a client of the accessibility bus.
#include "BrevantWindowTest.h"
#include "depatis/CEngine_DEPATIS.h"
#include "depatisui/DepatisPanel.h"
#include "desktopwx/WxText.h"
#include "officesim/DepatisPages.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace depatis;
using desktopwx::FromWx;

namespace {

// One answer of the reader: the texts it read, by kind.
struct ReadTexts {
    std::string error; // why nothing could be read; empty when the rest holds
    std::vector<std::string> labels;
    std::vector<std::string> entries;
    std::map<std::tuple<int, int, int>, std::string> cells; // (table, row, column) -> text

    bool HasLabel(const std::string& text) const {
        return std::find(labels.begin(), labels.end(), text) != labels.end();
    }
    bool HasEntry(const std::string& text) const {
        return std::find(entries.begin(), entries.end(), text) != entries.end();
    }
    // Every table's cells at (row, column), in the order the reader met the tables.
    std::vector<std::string> Cells(int row, int column) const {
        std::vector<std::string> texts;
        for (const auto& [key, text] : cells)
            if (std::get<1>(key) == row && std::get<2>(key) == column)
                texts.push_back(text);
        return texts;
    }
};

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

// The reader as a child process, asked through a pipe. The GUI keeps running while it waits for
// an answer, since the reader's questions are answered by this program's own event loop.
class AccessibilityReader {
public:
    ~AccessibilityReader() { Stop(); }

    // Starts the reader on this process; false with `why` when it cannot be started.
    bool Start(std::string& why) {
        int toReader[2], fromReader[2];
        if (pipe2(toReader, O_CLOEXEC) != 0 || pipe2(fromReader, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toReader[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromReader[1], 1);
        std::string python = "/usr/bin/python3", script = READER_SCRIPT, pid = std::to_string(getpid());
        char* argv[] = {python.data(), script.data(), pid.data(), nullptr};
        const int rc = posix_spawn(&m_pid, python.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toReader[0]);
        close(fromReader[1]);
        m_to = toReader[1];
        m_from = fromReader[0];
        if (rc != 0) {
            m_pid = 0;
            why = "/usr/bin/python3 could not be started";
            return false;
        }
        return true;
    }

    // Asks for every text and waits for the answer, running the GUI meanwhile. The limit only
    // guards against a reader that hangs.
    ReadTexts Read() {
        ReadTexts texts;
        const std::string ask = "read\n";
        if (write(m_to, ask.data(), ask.size()) != static_cast<ssize_t>(ask.size())) {
            texts.error = "the reader did not take the question";
            return texts;
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        for (;;) {
            size_t end;
            while ((end = m_buffer.find('\n')) != std::string::npos) {
                const std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (line == "end")
                    return texts;
                const std::vector<std::string> f = SplitTabs(line);
                if (f.size() == 2 && f[0] == "label")
                    texts.labels.push_back(Unescape(f[1]));
                else if (f.size() == 2 && f[0] == "entry")
                    texts.entries.push_back(Unescape(f[1]));
                else if (f.size() == 5 && f[0] == "cell")
                    texts.cells[{std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3])}] = Unescape(f[4]);
                else if (f.size() >= 2 && f[0] == "error")
                    texts.error = f[1];
            }
            if (std::chrono::steady_clock::now() > limit) {
                texts.error = "the reader did not answer";
                return texts;
            }
            wxTheApp->Yield(true);
            pollfd p{m_from, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char chunk[4096];
                const ssize_t n = read(m_from, chunk, sizeof chunk);
                if (n <= 0) {
                    texts.error = "the reader ended without answering";
                    return texts;
                }
                m_buffer.append(chunk, static_cast<size_t>(n));
            }
        }
    }

    void Stop() {
        if (m_to >= 0)
            close(m_to); // the reader ends at the end of its input
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (m_from >= 0)
            close(m_from);
        m_to = m_from = -1;
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
    int m_to = -1;
    int m_from = -1;
    std::string m_buffer;
};

class AccessibleTexts : public brevanttest::OfficeWindowTest<officesim::DepatisPages, DepatisPanel> {
protected:
    AccessibleTexts()
        : OfficeWindowTest({.folder = "accessible-texts", .tab = 1, .hostSetting = kHostSetting}) {}

    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus: run under dbus-run-session, so the accessibility bus can start";
        ASSERT_NO_FATAL_FAILURE(OfficeWindowTest::SetUp());

        std::string why;
        ASSERT_TRUE(m_reader.Start(why)) << why;
        const ReadTexts first = m_reader.Read();
        if (first.error.find("pyatspi is not installed") != std::string::npos)
            GTEST_SKIP() << first.error;
        ASSERT_EQ(first.error, "");
    }

    void TearDown() override {
        m_reader.Stop();
        OfficeWindowTest::TearDown();
    }

    std::string Pane(int pane) const { return FromWx(OfficeWindowTest::Pane(pane)); }

    AccessibilityReader m_reader;
};

} // namespace

TEST_F(AccessibleTexts, StatusPanesReadAsShownAfterEachChange) {
    m_window->SetStatusTitle("Requesting 1 of 12");
    m_window->SetStatusMessage("Saving in /tmp/first");
    Flush();
    const ReadTexts before = m_reader.Read();
    ASSERT_EQ(before.error, "");
    for (int pane = 0; pane < 4; ++pane)
        EXPECT_TRUE(before.HasLabel(Pane(pane)))
            << "pane " << pane << " \"" << Pane(pane) << "\" is not read";

    // A search writes the result line into pane 0 and the hit count into pane 3.
    auto* title = dynamic_cast<wxTextCtrl*>(m_panel->Control(IDC_TITLE));
    ASSERT_NE(title, nullptr);
    title->SetValue("golf");
    ASSERT_TRUE(Click(m_panel->Control(IDC_SEARCH)));
    Flush();
    ASSERT_EQ(Pane(0), "Currently Displaying Results: 1 -- 50 out of 120");
    m_window->SetStatusMessage("Download Complete");
    m_window->PlaySearchAnimation(true);
    Flush();

    const ReadTexts after = m_reader.Read();
    ASSERT_EQ(after.error, "");
    for (int pane : {0, 1, 3})
        EXPECT_TRUE(after.HasLabel(Pane(pane))) << "pane " << pane << " \"" << Pane(pane) << "\" is not read";
    for (const char* gone : {"Requesting 1 of 12", "Saving in /tmp/first", "Idle   "})
        EXPECT_FALSE(after.HasLabel(gone)) << "\"" << gone << "\" is still read after it left the screen";
    m_window->PlaySearchAnimation(false);
}

TEST_F(AccessibleTexts, StatusBoxesAndDownloadCellsReadAsShownAfterEachChange) {
    // The texts a download writes while it runs, then those it ends with, into the same row and
    // boxes: a reader that read the first ones must read the last ones.
    const std::vector<int> boxes = {IDC_IMAGES_STATUS, kSectionStatusIds[1], kSectionStatusIds[2]};
    m_panel->SetCell(IDC_DOWNLOADS, 0, 0, "1");
    m_panel->SetCell(IDC_DOWNLOADS, 0, 1, "DE10000003A1");
    m_panel->SetCell(IDC_DOWNLOADS, 0, 2, "Requesting 1 of 12");
    for (int box : boxes)
        m_panel->SetText(box, "Saving");
    Flush();
    const ReadTexts before = m_reader.Read();
    ASSERT_EQ(before.error, "");
    EXPECT_EQ(before.Cells(0, 2), std::vector<std::string>{"Requesting 1 of 12"});
    EXPECT_EQ(std::count(before.entries.begin(), before.entries.end(), "Saving"), 3);

    m_panel->SetCell(IDC_DOWNLOADS, 0, 2, "Download Complete");
    m_panel->SetText(boxes[0], "Success");
    m_panel->SetText(boxes[1], "Failed");
    m_panel->SetText(boxes[2], "");
    Flush();
    const ReadTexts after = m_reader.Read();
    ASSERT_EQ(after.error, "");
    EXPECT_EQ(after.Cells(0, 2), std::vector<std::string>{"Download Complete"});
    EXPECT_EQ(after.Cells(0, 1), std::vector<std::string>{"DE10000003A1"});
    EXPECT_TRUE(after.HasEntry("Success"));
    EXPECT_TRUE(after.HasEntry("Failed"));
    EXPECT_FALSE(after.HasEntry("Saving"));
}

int main(int argc, char** argv) {
    // The toolkit's bridge to the accessibility bus must load, whatever the caller's settings.
    return brevanttest::RunWindowTests(argc, argv, [] {
        unsetenv("NO_AT_BRIDGE");
        unsetenv("GTK_A11Y");
    });
}
