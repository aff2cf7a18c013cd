// Output files of one call: each target is written under a temporary name beside it and renamed
// over the target only when the call succeeds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace raskel {

class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    // Removes every temporary file not yet committed.
    ~OutputFiles();

    struct Entry {
        std::filesystem::path target; // the file the caller named, links resolved
        std::filesystem::path temporary;
        int pagesWritten = 0;
    };

    // The entry for `target`, creating its temporary file on first use. Null when something other
    // than a regular file stands under the target's name (`error` then holds EISDIR or EINVAL) or
    // when no temporary file can be made beside the target (`error` then holds errno).
    Entry* For(const std::filesystem::path& target, int* error);

    // Renames every temporary file over its target, in the order they were made. False when a
    // rename fails; temporary files left are removed.
    bool Commit();
    void Discard();

private:
    std::vector<Entry> m_entries;
};

// True when both paths name the same existing file (same device and inode), whatever the spelling.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace raskel
