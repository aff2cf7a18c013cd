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

// A replacement of a file written piece by piece, for data that arrives over time (a download):
// the same hidden temporary file as ReplaceFile, filled by Write, renamed over the target by
// Commit. Abandon, or destroying the object before Commit, removes the temporary file and leaves
// the target as it was. Memory use does not depend on how much is written.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile(); // abandons an uncommitted file
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file for `target`, abandoning one still open. Replaced on success,
    // else NoFileName or CannotCreate with `error` (when not null) set.
    ReplaceResult Open(const std::filesystem::path& target, std::string* error = nullptr);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends bytes. False (errno set) when the file takes no more; later writes then fail too
    // and Commit reports CannotWrite. Throws std::logic_error when nothing is open.
    bool Write(const void* data, std::size_t size);
    // Drops everything written so far, to start over (a response replaced by the next one).
    bool Restart();
    // Closes the temporary file and renames it over the target: Replaced, or CannotWrite with
    // the temporary file removed and the target untouched. Nothing is open afterwards.
    ReplaceResult Commit(std::string* error = nullptr);
    // Removes the temporary file; does nothing when nothing is open.
    void Abandon();
    // Bytes written since Open or Restart.
    std::uint64_t Size() const { return m_size; }

private:
    friend ReplaceResult ReplaceFile(const std::filesystem::path&, const Writer&, std::string*);

    int m_fd = -1;
    bool m_failed = false;
    int m_errno = 0;
    std::uint64_t m_size = 0;
    std::filesystem::path m_target;
    std::string m_temporary;
};

// Writes all `size` bytes to `fd`, retrying after signals and short writes. False with errno set
// when the file takes no more.
bool WriteAll(int fd, const void* data, std::size_t size);

} // namespace files
