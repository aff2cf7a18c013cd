// Writing a file without ever leaving a half-written file under its name.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <functional>
#include <string>

namespace pdf::detail {

// Creates a temporary file beside `target`, lets `write` fill it through the descriptor
// (`write` throws std::exception on failure; the descriptor stays owned by the caller), syncs
// nothing but checks every step, and renames the file over `target`. False with `error`
// filled on any failure; the temporary file is then removed and `target` is untouched.
bool WriteFileAtomically(const std::filesystem::path& target, const std::function<void(int fd)>& write,
                         std::string* error);

// The same for a qpdf document; `configure` sets the writer's options before writing.
bool WriteAtomically(QPDF& doc, const std::filesystem::path& target,
                     const std::function<void(QPDFWriter&)>& configure, std::string* error);

void SetError(std::string* error, std::string text);

} // namespace pdf::detail
