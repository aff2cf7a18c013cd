/*
 * Moves the regular files of one folder whose names have a given prefix and extension into a trash
 * folder, and reports the original paths of those that moved.
 */
#include "testing/TestTrash.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace offices {

int MoveToTestTrash(const std::filesystem::path& folder, std::string_view prefix, std::string_view extension,
                    const std::filesystem::path& trash, std::vector<std::filesystem::path>& moved) {
    std::error_code ec;
    std::filesystem::create_directories(trash, ec);
    std::vector<std::filesystem::path> matches;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The length test keeps prefix and extension from sharing characters: with "ab" and
        // "b.txt" the name "ab.txt" is left alone, as 6 is below 7.
        if (entry.is_regular_file() && name.size() >= prefix.size() + extension.size() &&
            name.starts_with(prefix) && name.ends_with(extension))
            matches.push_back(entry.path());
    }
    std::sort(matches.begin(), matches.end());
    int count = 0;
    for (const auto& path : matches) {
        std::filesystem::rename(path, trash / path.filename(), ec);
        if (!ec) {
            moved.push_back(path);
            ++count;
        }
    }
    return count;
}

} // namespace offices
