// Small fixture makers shared by the PDF tests and benchmarks: labelled one-page PDFs,
// multi-page TIFF files with chosen coding and layout, and readers that check the results.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pdf::fixtures {

// Writes a PDF with one US-letter page whose content shows `label` in Helvetica.
void WriteLabelledPdf(const std::filesystem::path& file, const std::string& label);

// The label of every page of `file`, in page order (the text shown by a page made by
// WriteLabelledPdf); empty when the file cannot be read.
std::vector<std::string> ReadPageLabels(const std::filesystem::path& file);

// A bilevel page: true = black.
struct Bitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<bool> black; // row-major
    bool At(std::uint32_t x, std::uint32_t y) const { return black[std::size_t{y} * width + x]; }
};

// A page of lines, boxes and speckles that differs with `seed`.
Bitmap MakeBitmap(std::uint32_t width, std::uint32_t height, unsigned seed);

struct TiffLayout {
    std::uint16_t compression = 4;   // COMPRESSION_CCITTFAX4
    std::uint16_t photometric = 0;   // PHOTOMETRIC_MINISWHITE
    std::uint16_t fillOrder = 1;     // FILLORDER_MSB2LSB
    std::uint32_t rowsPerStrip = 0;  // 0: one strip
    std::uint32_t group3Options = 0; // for compression 3
    float resolution = 200;          // 0: no resolution tags
};

// Writes the bitmaps as the pages of one TIFF file.
void WriteBilevelTiff(const std::filesystem::path& file, const std::vector<Bitmap>& pages,
                      const TiffLayout& layout);

// An 8-bit greyscale or RGB page (samples 1 or 3) of gradients; sample s of pixel (x, y) is
// GradientSample(x, y, s).
inline std::uint8_t GradientSample(std::uint32_t x, std::uint32_t y, std::uint16_t s) {
    return static_cast<std::uint8_t>(((x * (s + 1u)) / 2 + y * (3u - s)) & 0xFF);
}
void WriteContinuousToneTiff(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height,
                             std::uint16_t samples, std::uint16_t compression, float resolution);

struct GreyImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> grey; // row-major, 0 black .. 255 white
};

// Renders page `page` (1-based) of `pdf` with pdftoppm at `dpi` in grey, without
// anti-aliasing; an empty image when rendering fails.
GreyImage RenderGreyPage(const std::filesystem::path& pdf, int page, int dpi);

// Renders page `page` (1-based) of `pdf` with pdftoppm at `dpi` in grey, without
// anti-aliasing. Returns an empty bitmap when rendering fails. A pixel is black when its
// grey value is below 128.
Bitmap RenderPage(const std::filesystem::path& pdf, int page, int dpi);

// Runs a command line, returning its exit status and standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);

} // namespace pdf::fixtures
