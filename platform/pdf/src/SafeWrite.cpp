#include "SafeWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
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

bool WriteAtomically(QPDF& doc, const std::filesystem::path& target,
                     const std::function<void(QPDFWriter&)>& configure, std::string* error) {
    if (target.empty() || target.filename().empty()) {
        SetError(error, "No file name to save the PDF to.");
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        SetError(error, "Cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno));
        return false;
    }
    const std::filesystem::path temp = pattern;
    // mkstemp creates the file private to the user; give it the mode a new file normally gets.
    ::fchmod(fd, 0666 & ~CurrentUmask());
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        std::filesystem::remove(temp);
        SetError(error, "Cannot open " + temp.string() + " for writing.");
        return false;
    }
    bool written = false;
    try {
        QPDFWriter writer(doc);
        writer.setOutputFile(temp.c_str(), file, false);
        if (configure)
            configure(writer);
        writer.write();
        written = std::fflush(file) == 0 && !std::ferror(file);
        if (!written)
            SetError(error, "Cannot write " + target.string() + ": " + std::strerror(errno));
    } catch (const std::exception& e) {
        SetError(error, "Cannot write " + target.string() + ": " + e.what());
    }
    if (std::fclose(file) != 0 && written) {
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

} // namespace pdf::detail
