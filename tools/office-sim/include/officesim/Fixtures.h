// Generated patent pages for the simulated offices and for tests.
//
// Each page carries a visible label (for example "EP1234567 P3"): a PDF page shows it as text
// drawn by its content stream, a TIFF page as block characters in its top-left corner. The
// readers below get the label back, so tests can check that the right page landed in the right
// place of a merged document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace officesim {

// A whole one-page PDF file (A4, Helvetica) whose content stream shows `label` with a "Tj"
// operator. Characters outside printable ASCII are replaced by '?'; parentheses and backslashes
// are escaped.
std::string MakeLabelledPdf(std::string_view label);

// A whole PDF file with one such page per label, in order (a section document of several
// pages). An empty list gives an empty string.
std::string MakeLabelledPdfPages(const std::vector<std::string>& labels);

// The label of page `pageIndex` (0-based) of a PDF file, read from the page's content stream;
// nullopt when the file cannot be read, the page is missing or shows no label.
std::optional<std::string> ReadPdfLabel(const std::string& pdfBytes, int pageIndex = 0);
std::size_t CountPdfPages(const std::string& pdfBytes); // 0 when it cannot be read

// A whole one-page bilevel TIFF file, CCITT Group 4, 200 dpi, `width` x `height` pixels, with
// `label` drawn in block characters (digits, A-Z, '-', blank; lower case drawn as upper case,
// anything else as blank). The label is also stored in the ImageDescription tag.
std::string MakeLabelledG4Tiff(std::string_view label, int width = 1728, int height = 2200);

// The label drawn on page `pageIndex` (0-based) of a TIFF file, read back from the pixels
// (trailing blanks removed); nullopt when the file or page cannot be read.
std::optional<std::string> ReadTiffLabel(const std::string& tiffBytes, int pageIndex = 0);
std::size_t CountTiffPages(const std::string& tiffBytes); // 0 when it cannot be read

} // namespace officesim
