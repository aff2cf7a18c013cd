/*
 * Sets up a private folder for the running test, detaches the desktop hooks and lists folder
 * contents in a stable order.
 */
#include "testing/OfficeTestBed.h"

#include "desktop/Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace offices {

// Call this from inside a running test, because current_test_info() is null elsewhere. The process
// id keeps parallel runs apart.
std::filesystem::path MakeTestFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::error_code ec;
    // Removes leftovers from an earlier process that had the same id.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder / "settings", ec);
    setenv("SUITE_SETTINGS_DIR", (folder / "settings").c_str(), 1);
    return folder;
}

void ClearDesktopHooks() {
    desktop::SetEventPump(nullptr);
    desktop::SetMessageSink(nullptr);
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace offices
