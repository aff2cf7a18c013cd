// Helpers for window tests of the main program and its tabs; they need a running wx application.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

class wxWindow;

namespace guitest {

// Processes pending events and idle handlers a few times.
void Flush();

// Sends a button click to `button` as the user's click would. A user cannot click a control that
// is hidden (or on a hidden page) or disabled: then the current test fails and nothing is sent.
// Returns whether the click was sent.
bool Click(wxWindow* button);

// Destroys every top-level window, then flushes so they are gone.
void DestroyTopLevelWindows();

// Writes the preferences key the installation writes, with `startingDatabase` and the save folder
// `saveDir` (<testDir>/save/ when empty). Fails the current test when the key cannot be created.
void WritePreferences(const std::filesystem::path& testDir, const std::string& startingDatabase,
                      const std::string& saveDir);

// Runs every test of the program inside a wx application with no main window, after `started`
// has run once wx is up. Call after testing::InitGoogleTest. A failed wx assertion fails the
// running test and the run goes on (wx would otherwise wait on a dialog). Returns the tests' exit
// code; 1 with a message when there is no display.
int RunUnderWx(int& argc, char** argv, const std::function<void()>& started);

} // namespace guitest
