// Replacing a file without ever leaving a half-written file under its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#if __cplusplus >= 202002L
#include <span>
#endif

namespace files {

enum class ReplaceResult {
    Replaced,     // the target now holds exactly what was written
    NoFileName,   // the target path names no file (empty, or ends in a separator)
    CannotCreate, // no temporary file could be made in the target's folder (missing, not writable)
    CannotWrite,  // writing, closing or renaming failed; the target is untouched
};

// Called with the open temporary file; the descriptor stays owned by ReplaceFile, do not close it.
// Returns false on failure (errno then describes it) or throws std::exception, whose text is
// reported.
using Writer = std::function<bool(int fd)>;

// Creates a hidden temporary file ".<name>.XXXXXX" in the target's folder, gives it the mode a new
// file normally gets (0666 less the umask), lets `write` fill it, closes it and renames it over
// `target`. On any failure the temporary file is removed, `target` is left as it was and `error`
// (when not null) gets a one-line reason. Whatever `target` names (a symbolic link too) is replaced
// by the rename; a directory is not, rename refuses it.
ReplaceResult ReplaceFile(const std::filesystem::path& target, const Writer& write,
                          std::string* error = nullptr);

#if __cplusplus >= 202002L // the PDF fuzz harnesses include this header as C++17
// The same for bytes already in memory.
ReplaceResult ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                          std::string* error = nullptr);
#endif

// Writes all `size` bytes to `fd`, retrying after signals and short writes. False with errno set
// when the file takes no more.
bool WriteAll(int fd, const void* data, std::size_t size);

} // namespace files
