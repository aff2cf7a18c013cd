/*
 * Gives qpdf a stdio stream over the descriptor that files::ReplaceFile supplies; a failed open,
 * write, flush or close leaves the callback as an exception.
 */
#include "SafeWrite.h"

#include "files/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace pdf::detail {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

bool WriteAtomically(QPDF& doc, const std::filesystem::path& target,
                     const std::function<void(QPDFWriter&)>& configure, std::string* error) {
    const auto writeDocument = [&](int fd) {
        // fclose also closes the descriptor beneath it, so the stream owns a duplicate and fd
        // stays open for the caller.
        const int own = ::dup(fd);
        FILE* file = own < 0 ? nullptr : ::fdopen(own, "wb");
        if (!file) {
            if (own >= 0)
                ::close(own);
            throw std::runtime_error(std::strerror(errno));
        }
        try {
            QPDFWriter writer(doc);
            // The path only names the output in qpdf's messages; false leaves closing the stream
            // to this lambda.
            writer.setOutputFile(target.c_str(), file, false);
            if (configure)
                configure(writer);
            writer.write();
        } catch (...) {
            std::fclose(file);
            throw;
        }
        const bool ok = std::fflush(file) == 0 && !std::ferror(file);
        // fclose is tested first so that the stream is closed even after a failed flush.
        if (std::fclose(file) != 0 || !ok)
            throw std::runtime_error(std::strerror(errno));
        return true;
    };
    return files::ReplaceFile(target, writeDocument, error) == files::ReplaceResult::Replaced;
}

} // namespace pdf::detail
