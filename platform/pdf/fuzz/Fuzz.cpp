// Fuzz harness: the bytes given become a file that is converted (FUZZ_tiff_to_pdf) or
// loaded, appended to itself through a second load and saved (FUZZ_pdf_load). Both layers
// work on files, so the input goes through a private temporary folder.
#include "pdf/DocumentStore.h"
#include "pdf/TiffToPdf.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path input = Folder() / "input";
    const std::filesystem::path output = Folder() / "output.pdf";
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
#if defined(FUZZ_tiff_to_pdf)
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
