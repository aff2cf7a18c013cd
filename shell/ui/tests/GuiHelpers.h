// The preferences the installation writes, for the window tests of the main program and its tabs.
// Needs no wx application, so any test program can link it beside its own.
#pragma once

#include <filesystem>
#include <string>

namespace guitest {

// Writes the preferences key the installation writes, with `startingDatabase` and the save folder
// `saveDir` (<testDir>/save/ when empty). Fails the current test when the key cannot be created.
void WritePreferences(const std::filesystem::path& testDir, const std::string& startingDatabase,
                      const std::string& saveDir = {});

} // namespace guitest
