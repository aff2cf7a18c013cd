// Writing a file without ever leaving a half-written file under its name.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <functional>
#include <string>

namespace pdf::detail {

// Writes the document to a temporary file beside `target` and renames it over `target` once
// complete; `configure` sets the writer's options before writing. False with `error` filled on any
// failure; `target` is then untouched and no temporary file is left.
bool WriteAtomically(QPDF& doc, const std::filesystem::path& target,
                     const std::function<void(QPDFWriter&)>& configure, std::string* error);

void SetError(std::string* error, std::string text);

} // namespace pdf::detail
