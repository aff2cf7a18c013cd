// TIFF to PDF: one PDF page per TIFF page.
//
// The page size follows the image size and resolution (72 dpi when the file gives none).
// CCITT G3 and G4 data and JPEG data are copied into the PDF unchanged, one image per TIFF
// strip; every other kind of image is decoded and stored Flate-compressed. The PDF is written
// to a temporary file in the target folder and renamed over the target only when complete.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pdf {

enum class ConvertStatus {
    Ok,
    OpenFailed,  // the TIFF file is missing or not a readable TIFF
    Unsupported, // a page has a layout or sample format that cannot be converted
    ReadFailed,  // image data is damaged or truncated
    WriteFailed, // the PDF cannot be written (the target is left as it was)
};

// Converts every page of `tiff` into the PDF `target`; `creator` goes into the document
// information. `error` (when given) receives a sentence naming the file and the cause.
ConvertStatus ConvertTiffToPdf(const std::filesystem::path& tiff, const std::filesystem::path& target,
                               std::string_view creator, std::string* error = nullptr);

// The viewers' call: `tiffPath` is converted into the file of the same name with the
// extension ".pdf" beside it. `reserved` is always null; `creator` is stored as the PDF's
// creator; the six texts after it are accepted and not used. Returns 1 when the PDF was
// written, 0 on any failure (including a null or empty path).
long TiffToPdf(const char* tiffPath, const char* reserved, const char* creator, const char* text4,
               const char* text5, const char* text6, const char* text7, const char* text8, const char* text9);

} // namespace pdf
