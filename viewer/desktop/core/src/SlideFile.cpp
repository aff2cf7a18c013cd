/*
 * Turns a slide list, a text file with one image path per line, into a SlideList. ReadSlideFile
 * loads a regular file of limited size into memory and hands it to ParseSlideText; when opening or
 * reading fails the caller gets a default SlideList.
 */
#include "lentara/SlideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lentara {

bool IsSlidePath(const std::filesystem::path& path) {
    return path.extension() == ".sld";
}

// Only the first signature line is consumed: a second one counts as a path, and paths ahead of the
// signature are kept.
SlideList ParseSlideText(std::string_view text) {
    SlideList list;
    bool signatureSeen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos, and npos + 1 would wrap to 0 and loop forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (!signatureSeen) {
            if (line == "USPTOSLIDE" || line == "ZEPHLSLIDE") {
                signatureSeen = list.local = true;
                continue;
            }
            if (line == "ZEPHSLIDE" || line == "ZEPHSLIDE_OLD") {
                signatureSeen = list.internet = true;
                continue;
            }
        }
        list.paths.emplace_back(line);
    }
    return list;
}

SlideList ReadSlideFile(const std::filesystem::path& path) {
    // Opened without blocking so that a FIFO never hangs the program; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uintmax_t>(st.st_size) <= kMaxSlideFileBytes;
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0) {
                ok = false;
                break;
            }
            // The file can shrink after fstat, so the text is cut to the bytes that arrived.
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!ok)
        return {};
    return ParseSlideText(text);
}

} // namespace lentara
