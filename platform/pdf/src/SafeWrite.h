// Writing a qpdf document to a file without ever leaving a half-written file under its name.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <functional>
#include <string>

namespace pdf::detail {

// Writes `doc` to a temporary file beside `target` and renames it over `target`. `configure`
// sets the writer's options before writing. False with `error` filled on any failure; the
// temporary file is then removed and `target` is untouched.
bool WriteAtomically(QPDF& doc, const std::filesystem::path& target,
                     const std::function<void(QPDFWriter&)>& configure, std::string* error);

void SetError(std::string* error, std::string text);

} // namespace pdf::detail
