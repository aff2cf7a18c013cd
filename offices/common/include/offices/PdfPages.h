// Page files of a patent joined into one PDF, and the checks around it.
//
// Stands in for the shell's PDF merge until the office engines are linked to it; it keeps
// that merge's results: 1 success, -1 a page file cannot be loaded, -10 a processing error.
#pragma once

#include <filesystem>
#include <string>

namespace offices {

// Page file n: folder / (name + "--" + n + ".pdf"); merged file: folder / (name + suffix + ".pdf").
std::filesystem::path PageFilePath(const std::filesystem::path& folder, const std::string& name, int n);
std::filesystem::path MergedFilePath(const std::filesystem::path& folder, const std::string& name,
                                     const std::string& suffix);

// Joins page files first..last into the merged file. The result is written to a temporary
// name and renamed over the target only when complete; on failure no merged file is left and
// `message` says why.
int MergePdfPages(const std::filesystem::path& folder, const std::string& name, const std::string& suffix,
                  int first, int last, std::string* message);

// Pages of a PDF file; -1 when it cannot be read as a PDF.
int CountPdfPages(const std::filesystem::path& file);

// The file starts with the PDF header ("%PDF-") within its first 1024 bytes.
bool LooksLikePdf(const std::filesystem::path& file);

} // namespace offices
