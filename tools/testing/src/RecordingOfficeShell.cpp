/*
 * Acts as the office window for code under test, keeping the latest value and, for status panes,
 * the full history. Preferences and last files are stored in memory and read back from there, and
 * deleted files are moved to a test trash folder.
 */
#include "testing/RecordingOfficeShell.h"

#include "ascii/Ascii.h"
#include "testing/TestTrash.h"

#include <algorithm>
#include <system_error>

namespace offices {

namespace {} // namespace

// Only panes 0 and 1 exist; other numbers are ignored.
void RecordingOfficeShell::SetStatusPane(int pane, std::string_view text) {
    if (pane < 0 || pane > 1)
        return;
    panes[pane] = std::string(text);
    paneHistory[pane].emplace_back(text);
}

void RecordingOfficeShell::LockOtherTabs(int, bool lock) {
    tabsLocked = lock;
    // Picks one of the two counters and raises it, so repeated locks are counted even though
    // tabsLocked does not change.
    ++(lock ? lockCalls : unlockCalls);
}

bool RecordingOfficeShell::OpenPatentFile(const std::filesystem::path& file, bool) {
    opened.push_back(file);
    return true;
}

void RecordingOfficeShell::SetLastFile(LastFile which, const std::filesystem::path& file) {
    lastFiles[which] = file;
}

std::filesystem::path RecordingOfficeShell::GetLastFile(LastFile which) const {
    auto it = lastFiles.find(which);
    return it == lastFiles.end() ? std::filesystem::path() : it->second;
}

void RecordingOfficeShell::Pump() {
    if (onPump)
        onPump();
}

// Names are lowercased here and when stored, so case does not matter; entries put straight into
// the map need lowercase keys.
std::string RecordingOfficeShell::Preference(std::string_view name, std::string_view fallback) const {
    auto it = preferences.find(ascii::Lower(name));
    return it == preferences.end() ? std::string(fallback) : it->second;
}

void RecordingOfficeShell::SetPreference(std::string_view name, std::string_view value) {
    preferences[ascii::Lower(name)] = std::string(value);
}

int RecordingOfficeShell::DeleteFiles(const std::filesystem::path& folder, std::string_view prefix,
                                      std::string_view extension) {
    if (refuseTrash)
        return 0;
    // The default is stored, so later calls keep using the same trash folder.
    if (trashDir.empty())
        trashDir = saveDir / ".trash";
    return MoveToTestTrash(folder, prefix, extension, trashDir, trashed);
}

} // namespace offices
