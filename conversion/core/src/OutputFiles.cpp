#include "OutputFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace raskel {

namespace fs = std::filesystem;

namespace {

// The process's file creation mask, read without changing it (umask() would race other threads).
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            std::string digits = line.substr(6);
            unsigned value = 0;
            bool any = false;
            for (char c : digits) {
                if (c >= '0' && c <= '7') {
                    value = value * 8 + static_cast<unsigned>(c - '0');
                    any = true;
                } else if (any) {
                    break;
                }
            }
            if (any)
                return static_cast<mode_t>(value & 0777);
        }
    }
    return 022;
}

mode_t ModeFor(const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        return old.st_mode & 07777;
    return 0666 & ~CreationMask();
}

} // namespace

OutputFiles::~OutputFiles() {
    Discard();
}

OutputFiles::Entry* OutputFiles::For(const fs::path& target, int* error) {
    std::error_code ec;
    // Write through a link to the file it names, so the link itself stays a link.
    fs::path resolved = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec || resolved.empty())
        resolved = target;
    for (Entry& e : m_entries)
        if (e.target == resolved)
            return &e;

    // Only a regular file is replaced: a device, a pipe or a folder under the output's name
    // stays what it is (renaming over it would put a plain file in its place).
    struct stat existing {};
    if (::stat(resolved.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (error)
            *error = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }

    std::string pattern =
        (resolved.parent_path() / ("." + resolved.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    ::close(fd);
    m_entries.push_back({resolved, fs::path(pattern), 0});
    return &m_entries.back();
}

bool OutputFiles::Commit() {
    bool ok = true;
    for (Entry& e : m_entries) {
        if (!ok)
            break;
        // The new file gets the old file's permissions, or the usual ones for a new file
        // (temporary files are made private).
        ::chmod(e.temporary.c_str(), ModeFor(e.target));
        if (::rename(e.temporary.c_str(), e.target.c_str()) != 0)
            ok = false;
        else
            e.temporary.clear();
    }
    Discard();
    return ok;
}

void OutputFiles::Discard() {
    for (Entry& e : m_entries)
        if (!e.temporary.empty())
            ::unlink(e.temporary.c_str());
    m_entries.clear();
}

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace raskel
