// A MainWindow for tests: keeps the last texts and counts the calls, opens nothing.
#pragma once

#include "shell/MainWindow.h"

#include <string>
#include <utility>
#include <vector>

// Stands in for the real main window by turning each call into a change of a public field that a
// test can read. Titles and messages are kept twice, as the latest text and as a history in call
// order. Tests preset currentOffice, initializing and openResult to steer the answers the code
// under test gets.
class RecordingMainWindow : public MainWindow {
public:
    void SetStatusTitle(const std::string& text) override {
        title = text;
        titles.push_back(text);
    }
    void SetStatusMessage(const std::string& text) override {
        message = text;
        messages.push_back(text);
    }
    void PlaySearchAnimation(bool play) override {
        searchPlaying = play;
        // Both animations write this one pane, so the last call decides its text, whichever
        // animation it was for.
        animationPane = play ? "" : "Idle   ";
    }
    void PlayDownloadAnimation(bool play) override {
        downloadPlaying = play;
        animationPane = play ? "" : "Idle   ";
    }
    void EnableOtherTabs(bool enable, int current) override {
        // A tab outside 0 to 3 leaves the locks as they were.
        if (current < 0 || current > 3)
            return;
        // The current tab keeps its own flag: EnableOtherTabs(false, 1) locks 0, 2 and 3 and
        // leaves 1 alone.
        for (int i = 0; i < 4; ++i)
            if (i != current)
                tabLocked[i] = !enable;
    }
    int CurrentOffice() const override { return currentOffice; }
    void SetCurrentOffice(int office) override { currentOffice = office; }
    bool IsInitializing() const override { return initializing; }
    void SetCaption(const std::string& text) override { caption = text; }
    void Repaint() override { ++repaints; }
    void UpdateBusyState(bool isBusy) override { busy = isBusy; }
    bool OpenPatentFile(const std::string& path, bool quiet) override {
        // Recorded before the answer is chosen, so refused opens are listed too.
        opened.emplace_back(path, quiet);
        // A quiet open succeeds even when openResult is false.
        return openResult || quiet;
    }

    std::string title;
    std::string message;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    std::string animationPane = "Idle   ";
    bool searchPlaying = false;
    bool downloadPlaying = false;
    bool tabLocked[4] = {false, false, false, false};
    int currentOffice = 0;
    bool initializing = false;
    std::string caption;
    int repaints = 0;
    bool busy = false;
    std::vector<std::pair<std::string, bool>> opened;
    bool openResult = true;
};
