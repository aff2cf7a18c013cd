/*
 * Builds the names of page files and merged files, joins numbered page files into one PDF with
 * qpdf, and tests files by page count or header. The merge finds its inputs through PageFilePath
 * and writes beside its target, which gets its final name after the write has finished. Failures
 * inside qpdf come back as negative results, not as exceptions.
 */
#include "offices/PdfPages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <list>
#include <memory>

namespace offices {

std::filesystem::path PageFilePath(const std::filesystem::path& folder, const std::string& name, int n) {
    return folder / (name + "--" + std::to_string(n) + ".pdf");
}

std::filesystem::path MergedFilePath(const std::filesystem::path& folder, const std::string& name,
                                     const std::string& suffix) {
    return folder / (name + suffix + ".pdf");
}

// Returns 1 on success, -1 if reading or writing a PDF fails and -10 if the final rename fails.
// The message may be null and is set on failure only.
int MergePdfPages(const std::filesystem::path& folder, const std::string& name, const std::string& suffix,
                  int first, int last, std::string* message) {
    const auto target = MergedFilePath(folder, name, suffix);
    auto partial = target;
    partial += ".part";
    std::list<std::shared_ptr<QPDF>> sources; // must outlive the write
    int n = first;
    try {
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        // The page `first` is merged even when `last` is smaller: first 3 and last 0 merge page 3
        // alone.
        for (; n <= std::max(first, last); ++n) {
            auto in = std::make_shared<QPDF>();
            in->setSuppressWarnings(true);
            in->processFile(PageFilePath(folder, name, n).string().c_str());
            sources.push_back(in);
            // False appends the page at the end, which keeps the numeric order.
            for (auto& page : QPDFPageDocumentHelper(*in).getAllPages())
                outPages.addPage(page, false);
        }
        // The writer keeps the file name it is given: it must outlive the write.
        const std::string partialName = partial.string();
        QPDFWriter writer(out, partialName.c_str());
        writer.write();
    } catch (const std::exception& e) {
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        if (message)
            *message = "Cannot open the PDF File - " + std::to_string(n) + "!!! " + e.what();
        return -1;
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        if (message)
            *message = "PDF Post Processing Error - 14!!!";
        return -10;
    }
    return 1;
}

int CountPdfPages(const std::filesystem::path& file) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(file.string().c_str());
        return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return -1;
    }
}

bool LooksLikePdf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The marker may start later than byte 0, but must lie wholly within the first 1024 bytes.
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head.find("%PDF-") != std::string::npos;
}

} // namespace offices
