// A fresh temporary folder per test, removed afterwards.
#pragma once

#include "testing/TempFolder.h"

#include <filesystem>
#include <string>

namespace fixtures {

// Hands each test its own scratch folder through the TempFolder base and turns names into paths
// inside it.
class TestFolder : public testsupport::TempFolder {
public:
    TestFolder() : TempFolder("raskel-test") {}
    // Only builds the path text; nothing is created on disk.
    std::string operator/(const std::string& name) const { return (Path() / name).string(); }
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    return testsupport::ReadFile(path);
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    testsupport::WriteFile(path, bytes);
}

// Counts direct children only, a subfolder as one; a missing folder makes the iterator throw.
inline int CountEntries(const std::filesystem::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace fixtures
