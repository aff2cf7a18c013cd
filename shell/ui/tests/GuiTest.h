// The fixture of the window tests: a display (the test program starts wx once), a fresh
// settings folder per test, every message recorded instead of shown, and the application
// object back at its start state.
#pragma once

#include "desktop/Desktop.h"
#include "testing/RecordingMessageSink.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <string>

class wxWindow;

class GuiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the preferences key the installation writes, with `startingDatabase` and the
    // save folder `saveDir` (a folder inside the test's folder when empty).
    void WritePreferences(const std::string& startingDatabase = "0", const std::string& saveDir = {});
    std::string ReadPreference(const std::string& name) const;

    // Runs `step` from the event loop once the next modal dialog (or window) is up.
    static void WhenIdle(std::function<void()> step);
    // The shown top-level window of type T, or nullptr.
    template <class T> static T* FindTopLevel();
    // Sends a button click to `button` as the user's click would; fails the test instead when
    // the control is hidden or disabled.
    static bool Click(wxWindow* button);
    // Processes pending events and idle handlers a few times.
    static void Flush();

    std::filesystem::path m_dir;
    desktop::RecordingMessageSink m_messages;
};

#include <wx/toplevel.h>

template <class T> T* GuiTest::FindTopLevel() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
            return found;
    return nullptr;
}
