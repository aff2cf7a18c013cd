// The four most recent files, kept in the settings store under
// HKCU\Software\Local AppWizard-Generated Applications\Lentara\Recent File List as File1..File4.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lentara {

inline constexpr std::string_view kRecentFileKey =
    "Software\\Local AppWizard-Generated Applications\\Lentara\\Recent File List";
inline constexpr std::size_t kRecentFileCount = 4;

class RecentFiles {
public:
    void Load();
    // Moves the file to the front (adding it), keeps four, and stores the list.
    void Add(const std::string& path);
    // Drops the file and stores the list.
    void Remove(const std::string& path);
    const std::vector<std::string>& Files() const { return m_files; }

private:
    void Store() const;
    std::vector<std::string> m_files;
};

} // namespace lentara
