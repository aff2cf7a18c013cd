#include "SafeWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pdf::detail {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

namespace {

mode_t CurrentUmask() {
    // umask can only be read by setting it; put the old value straight back.
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& target, const std::function<void(int fd)>& write,
                         std::string* error) {
    if (target.empty() || target.filename().empty()) {
        SetError(error, "No file name to write to.");
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "Cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno));
        return false;
    }
    const std::filesystem::path temp = pattern;
    // mkstemp creates the file private to the user; give it the mode a new file normally gets.
    ::fchmod(fd, 0666 & ~CurrentUmask());
    bool written = false;
    try {
        write(fd);
        written = true;
    } catch (const std::exception& e) {
        SetError(error, "Cannot write " + target.string() + ": " + e.what());
    }
    if (::close(fd) != 0 && written) {
        written = false;
        SetError(error, "Cannot write " + target.string() + ": " + std::strerror(errno));
    }
    std::error_code ec;
    if (written) {
        std::filesystem::rename(temp, target, ec);
        if (ec) {
            SetError(error, "Cannot replace " + target.string() + ": " + ec.message());
            written = false;
        }
    }
    if (!written)
        std::filesystem::remove(temp, ec);
    return written;
}

bool WriteAtomically(QPDF& doc, const std::filesystem::path& target,
                     const std::function<void(QPDFWriter&)>& configure, std::string* error) {
    return WriteFileAtomically(
        target,
        [&](int fd) {
            const int own = ::dup(fd);
            FILE* file = own < 0 ? nullptr : ::fdopen(own, "wb");
            if (!file) {
                if (own >= 0)
                    ::close(own);
                throw std::runtime_error(std::strerror(errno));
            }
            try {
                QPDFWriter writer(doc);
                writer.setOutputFile(target.c_str(), file, false);
                if (configure)
                    configure(writer);
                writer.write();
            } catch (...) {
                std::fclose(file);
                throw;
            }
            const bool ok = std::fflush(file) == 0 && !std::ferror(file);
            if (std::fclose(file) != 0 || !ok)
                throw std::runtime_error(std::strerror(errno));
        },
        error);
}

} // namespace pdf::detail
