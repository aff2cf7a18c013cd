// A fresh temporary folder and whole-file reads and writes for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// Makes <system temporary folder>/<prefix>-XXXXXX on construction and removes it with everything
// in it on destruction. Throws std::runtime_error when the folder cannot be made.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "suite-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace testsupport
