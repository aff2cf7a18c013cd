// The page files of one patent in its folder: the regular files whose names start with the
// patent's prefix ("EP1234567--") and end with the page extension (".pdf").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace offices {

// The row text of a finished download whose page files the trash refused: they were kept
// beside the merged document rather than deleted for good.
inline constexpr const char* kPageFilesKeptText = "Complete->Page Files Kept (no Trash)";

// How many page files lie in `folder` now. 0 when the folder cannot be read.
int CountPageFiles(const std::filesystem::path& folder, std::string_view prefix, std::string_view extension);

// Whether the PDF a merge wrote at `mergedFile` is readable and holds exactly `pages` pages;
// only then may the page files it joined go. Otherwise the file is removed and `mergedFile`
// emptied: a page file that held more or fewer pages than one made it the wrong length, and it
// must not stay beside the kept page files under the document's name. An empty name is false.
bool KeepMergedPdfOfPages(std::string& mergedFile, int pages);

} // namespace offices
