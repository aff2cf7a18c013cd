/*
 * Counts a folder's regular files by name prefix and extension, and accepts a merged PDF only if
 * it has the expected page count, otherwise deleting it and clearing its path.
 */
#include "offices/PageFiles.h"

#include "pdf/DocumentStore.h"

#include <system_error>

namespace offices {

int CountPageFiles(const std::filesystem::path& folder, std::string_view prefix, std::string_view extension) {
    std::error_code ec;
    int count = 0;
    // A missing folder gives 0; an error midway ends the scan with the count so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (it->symlink_status(statError).type() != std::filesystem::file_type::regular)
            continue;
        // The length test keeps prefix and extension from overlapping: "ab.tif" does not match
        // "ab" plus "b.tif".
        if (name.size() >= prefix.size() + extension.size() && name.starts_with(prefix) &&
            name.ends_with(extension))
            ++count;
    }
    return count;
}

bool KeepMergedPdfOfPages(std::string& mergedFile, int pages) {
    if (mergedFile.empty())
        return false;
    {
        pdf::DocumentStore store;
        const int id = store.Load(mergedFile);
        if (id != 0 && store.PageCount(id) == pages)
            return true;
    }
    std::error_code ec;
    std::filesystem::remove(mergedFile, ec);
    mergedFile.clear();
    return false;
}

} // namespace offices
