// Fuzz harness: the bytes given become a file that is converted (FUZZ_tiff_to_pdf) or
// loaded, appended to itself through a second load and saved (FUZZ_pdf_load). Both layers
// work on files, so the input goes through a private temporary folder.
#include "pdf/DocumentStore.h"
#include "pdf/TiffToPdf.h"

// The pixel budget of a fuzzing session concerns TIFF-to-PDF alone, not the PDF harness built
// from this file too.
#if defined(FUZZ_PIXEL_BUDGET) && defined(FUZZ_tiff_to_pdf)
#include "raster/TiffPageData.h"

#include <tiffio.h>

#include <cstdarg>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A private folder, removed with everything in it when the program ends normally.
class Workspace {
public:
    Workspace() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-pdf-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~Workspace() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const std::filesystem::path& Folder() {
    static const Workspace workspace;
    return workspace.Path();
}

#if defined(FUZZ_PIXEL_BUDGET) && defined(FUZZ_tiff_to_pdf)
// Pixel budget of a fuzzing session, as in the raster harnesses: a few bytes of a legal file can
// announce a page of hundreds of millions of pixels in a coding with no bound (LERC, WebP, JBIG),
// and converting it allocates for the whole page, lazily, which the session's allocation limit
// reports though it costs nothing until written. Every page still goes through the data check;
// only a file with a page the check accepts and that announces more than the budget is not
// converted. The corpus replay converts every file.
constexpr std::uint64_t kPixelBudget = std::uint64_t{1} << 24;

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

bool HasAcceptedPageOverBudget(const std::filesystem::path& file) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tif = TIFFOpenExt(file.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;
    bool over = false;
    int pages = 0;
    do {
        std::uint32_t width = 0, height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        over = std::uint64_t{width} * height > kPixelBudget &&
               raster::CheckTiffPageData(tif) == raster::TiffPageData::Fits;
    } while (!over && ++pages < 64 && TIFFReadDirectory(tif));
    TIFFClose(tif);
    return over;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path input = Folder() / "input";
    const std::filesystem::path output = Folder() / "output.pdf";
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
#if defined(FUZZ_tiff_to_pdf)
#if defined(FUZZ_PIXEL_BUDGET)
    if (HasAcceptedPageOverBudget(input))
        return 0;
#endif
    pdf::ConvertTiffToPdf(input, output, "fuzz");
#else
    pdf::DocumentStore store;
    const int first = store.Load(input);
    const int second = store.Load(input);
    if (first && second && store.SetCurrent(first) && store.AppendToCurrent(second))
        store.SaveCurrent(output);
#endif
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return 0;
}
