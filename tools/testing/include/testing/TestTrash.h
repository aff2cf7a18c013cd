// The trash of the test doubles: page files "sent to the trash" are moved into a folder the
// test can read.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace offices {

// Moves the regular files of `folder` named `prefix`...`extension` into `trash` (created when
// missing), in name order, and appends each moved file's old path to `moved`. Returns how many
// moved; a file that cannot be moved stays and is not counted.
int MoveToTestTrash(const std::filesystem::path& folder, std::string_view prefix, std::string_view extension,
                    const std::filesystem::path& trash, std::vector<std::filesystem::path>& moved);

} // namespace offices
