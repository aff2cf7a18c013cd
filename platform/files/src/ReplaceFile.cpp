#include "files/ReplaceFile.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

std::string ErrnoText(int number) {
    return number != 0 ? std::strerror(number) : "the data could not be written";
}

mode_t CurrentUmask() {
    // The kernel reports the umask in /proc without changing it; the fallback has to set it to
    // read it, which other threads creating files at that moment could see.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        constexpr std::string_view kKey = "Umask:";
        if (line.compare(0, kKey.size(), kKey) != 0)
            continue;
        std::size_t at = kKey.size();
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        unsigned value = 0;
        const char* end = line.data() + line.size();
        const auto [next, ec] = std::from_chars(line.data() + at, end, value, 8);
        if (ec == std::errc() && next != line.data() + at)
            return static_cast<mode_t>(value & 0777);
        break;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t k = ::write(fd, bytes, size);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0)
            return false;
        if (k == 0) {
            errno = ENOSPC; // a regular file that accepts nothing is full
            return false;
        }
        bytes += k;
        size -= static_cast<std::size_t>(k);
    }
    return true;
}

ReplacementFile::~ReplacementFile() {
    Abandon();
}

ReplaceResult ReplacementFile::Open(const std::filesystem::path& target, std::string* error) {
    Abandon();
    if (target.empty() || !target.has_filename()) {
        SetError(error, "No file name to write to.");
        return ReplaceResult::NoFileName;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // Hidden and in the same folder, so the final rename stays on one file system and a folder
    // listing meanwhile does not show a half-written file.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "Cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno));
        return ReplaceResult::CannotCreate;
    }
    // mkostemp creates the file private to the user; give it the mode a new file normally gets. A
    // file system without permissions may refuse this, which harms nothing written.
    ::fchmod(fd, 0666 & ~CurrentUmask());
    m_fd = fd;
    m_failed = false;
    m_errno = 0;
    m_size = 0;
    m_target = target;
    m_temporary = std::move(pattern);
    return ReplaceResult::Replaced;
}

bool ReplacementFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0)
        throw std::logic_error("files::ReplacementFile::Write: no file is open");
    if (m_failed) {
        errno = m_errno;
        return false;
    }
    if (!WriteAll(m_fd, data, size)) {
        m_failed = true;
        m_errno = errno != 0 ? errno : EIO;
        return false;
    }
    m_size += size;
    return true;
}

bool ReplacementFile::Restart() {
    if (m_fd < 0)
        throw std::logic_error("files::ReplacementFile::Restart: no file is open");
    if (m_failed)
        return false;
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        m_failed = true;
        m_errno = errno;
        return false;
    }
    m_size = 0;
    return true;
}

ReplaceResult ReplacementFile::Commit(std::string* error) {
    if (m_fd < 0)
        throw std::logic_error("files::ReplacementFile::Commit: no file is open");
    bool written = !m_failed;
    if (!written)
        SetError(error, "Cannot write " + m_target.string() + ": " + ErrnoText(m_errno));
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && written) {
        written = false;
        SetError(error, "Cannot write " + m_target.string() + ": " + std::strerror(errno));
    }
    if (written && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        written = false;
        SetError(error, "Cannot replace " + m_target.string() + ": " + std::strerror(errno));
    }
    if (!written) {
        ::unlink(m_temporary.c_str());
        return ReplaceResult::CannotWrite;
    }
    return ReplaceResult::Replaced;
}

void ReplacementFile::Abandon() {
    if (m_fd < 0)
        return;
    ::close(std::exchange(m_fd, -1));
    ::unlink(m_temporary.c_str());
}

ReplaceResult ReplaceFile(const std::filesystem::path& target, const Writer& write, std::string* error) {
    ReplacementFile file;
    if (const ReplaceResult opened = file.Open(target, error); opened != ReplaceResult::Replaced)
        return opened;
    // The writer gets the descriptor itself; ReplacementFile::Write is for callers without one.
    bool written = false;
    try {
        errno = 0;
        written = write(file.m_fd);
        if (!written)
            SetError(error, "Cannot write " + target.string() + ": " + ErrnoText(errno));
    } catch (const std::exception& e) {
        SetError(error, "Cannot write " + target.string() + ": " + e.what());
    }
    // Anything else thrown propagates; the destructor removes the temporary file.
    if (!written) {
        file.Abandon();
        return ReplaceResult::CannotWrite;
    }
    return file.Commit(error);
}

ReplaceResult ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                          std::string* error) {
    return ReplaceFile(
        target, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, error);
}

} // namespace files
