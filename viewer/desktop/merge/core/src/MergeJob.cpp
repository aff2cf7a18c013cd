/*
 * Joins TIFF files page by page into one group 4 TIFF and turns a TIFF into a PDF. MergeConvert
 * picks the path: one file goes straight to ConvertToPdf, several go through MergeTiffs and then,
 * if wanted, the merged file goes to ConvertToPdf. MergeTiffs collects its pages in a
 * TemporaryBeside and renames that onto the output after the last page, so a failure or a stop
 * leaves an older output as it was. An existing target is put to confirmReplace before the step
 * that writes it begins.
 */
#include "lentaramerge/MergeJob.h"

#include "lentaramerge/MergeRules.h"
#include "pdf/TiffToPdf.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "raster/ViewerFile.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

namespace lentara {

namespace {

namespace fs = std::filesystem;

// A hidden temporary file beside the target, removed unless kept.
class TemporaryBeside {
public:
    bool Create(const fs::path& target, std::string& error) {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        // Staying in the target's folder keeps the later rename within one file system. mkstemp
        // fills in the six X's inside this string, so out.tif may give .out.tif.a1B2c3.
        std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            error = "Unable to create a file in " + folder.string() + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
        // From here on the destructor removes the file. Pages are written to it by path, so the
        // descriptor is not kept.
        m_path = name;
        return true;
    }
    ~TemporaryBeside() {
        if (!m_path.empty()) {
            std::error_code ec;
            fs::remove(m_path, ec);
        }
    }
    const fs::path& Path() const { return m_path; }
    bool RenameTo(const fs::path& target, std::string& error) {
        std::error_code ec;
        fs::rename(m_path, target, ec);
        if (ec) {
            error = "Unable to write " + target.string() + ": " + ec.message();
            return false;
        }
        // An empty path leaves the destructor nothing to remove. After a failed rename the path
        // stays set, so the temporary is still cleared away.
        m_path.clear();
        return true;
    }

private:
    fs::path m_path;
};

bool MayWrite(const fs::path& target, const MergeCallbacks& cb) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link whose target is missing still counts as
    // existing. With no confirmReplace the answer is no.
    if (!fs::exists(fs::symlink_status(target, ec)))
        return true;
    return cb.confirmReplace && cb.confirmReplace(target);
}

MergeResult NotReplaced(const fs::path& target) {
    MergeResult r;
    r.outcome = MergeOutcome::NotReplaced;
    r.message = target.string() + " already exists and was not replaced.";
    return r;
}

MergeResult Failure(std::string message, fs::path file = {}) {
    MergeResult r;
    r.outcome = MergeOutcome::Failed;
    r.message = std::move(message);
    r.failingFile = std::move(file);
    return r;
}

// The page as 1 bit: 1-bit pages as they are, others by a threshold at half brightness.
int ToBilevel(raster::Image& page, raster::Image& scratch) {
    if (page.Bits() == 1)
        return raster::kOk;
    if (!scratch.Allocate(page.Width(), page.Height(), 1))
        return raster::kNoMemory;
    // Allocate is given only size and depth, so the resolution is carried over by hand before the
    // swap.
    scratch.resolution = page.resolution;
    if (int s = raster::To1Bit(0, page, page.Whole(), scratch, scratch.Whole()))
        return s;
    std::swap(page, scratch);
    return raster::kOk;
}

} // namespace

MergeResult MergeTiffs(const std::vector<fs::path>& inputs, const fs::path& output,
                       const MergeCallbacks& cb) {
    if (inputs.empty())
        return Failure("No TIFF files to merge.");
    if (!MayWrite(output, cb))
        return NotReplaced(output);
    if (cb.status)
        cb.status("Merging TIFFs");
    TemporaryBeside temp;
    std::string error;
    if (!temp.Create(output, error))
        return Failure(error);
    raster::Image page, scratch;
    const int files = static_cast<int>(inputs.size());
    for (int f = 0; f < files; ++f) {
        const fs::path& input = inputs[static_cast<std::size_t>(f)];
        raster::ViewerDocument doc;
        if (int s = doc.Open(input))
            return Failure("Unable to merge " + input.string() + ": " + raster::StatusText(s) + ".", input);
        const int pages = doc.PageCount();
        for (int p = 0; p < pages; ++p) {
            // Asked before each page, ahead of progress. The return lets temp remove the pages
            // gathered so far.
            if (cb.stopRequested && cb.stopRequested()) {
                MergeResult r;
                r.outcome = MergeOutcome::Stopped;
                r.message = "The merge was stopped; " + output.string() + " was not written.";
                return r;
            }
            if (cb.progress)
                cb.progress(f, files, p, pages);
            // Every page is decoded, so a damaged one fails the merge; a group 4 page already
            // stored as the merge stores pages then goes in as its compressed strips.
            int s = doc.LoadPage(p, page);
            // kUnsupported also stands for "not yet written": a grey page never tries the copy,
            // and a 1-bit page whose copy returns it goes on to TiffWritePage. Another copy error
            // skips the encoder and ends the merge below.
            int written = raster::kUnsupported;
            if (s == raster::kOk && page.Bits() == 1)
                written = doc.CopyG4Page(p, temp.Path(), raster::kTiffG4, INT_MAX);
            if (s == raster::kOk && written == raster::kUnsupported)
                s = ToBilevel(page, scratch);
            if (s != raster::kOk)
                return Failure("Unable to merge " + input.string() + " (page " + std::to_string(p + 1) +
                                   "): " + raster::StatusText(s) + ".",
                               input);
            if (written == raster::kUnsupported)
                written =
                    raster::TiffWritePage(temp.Path(), page, page.Whole(), raster::kTiffG4, INT_MAX, {});
            s = written;
            if (s != raster::kOk)
                return Failure("Unable to write " + output.string() + ": " + raster::StatusText(s) + ".");
        }
    }
    // Each input's document has gone out of scope by now and the output is replaced only here,
    // which is why it may be one of the inputs.
    if (!temp.RenameTo(output, error))
        return Failure(error);
    MergeResult r;
    r.written.push_back(output);
    return r;
}

MergeResult ConvertToPdf(const fs::path& tiff, const MergeCallbacks& cb) {
    fs::path pdfPath = tiff;
    pdfPath.replace_extension(".pdf");
    if (!MayWrite(pdfPath, cb))
        return NotReplaced(pdfPath);
    if (cb.status)
        cb.status("TIFF to PDF");
    const std::string path = tiff.string();
    // pdfPath is not passed in, so the question above and the written list depend on TiffToPdf
    // choosing that same path. Only 1 counts as success.
    if (pdf::TiffToPdf(path.c_str(), nullptr, "Lentara 8.0", "", "", "", "", "", "") != 1)
        return Failure("Error Converting TIFF to PDF-1", tiff);
    MergeResult r;
    r.written.push_back(pdfPath);
    return r;
}

MergeResult MergeConvert(const std::vector<fs::path>& list, const std::string& outputName, bool alsoPdf,
                         const MergeCallbacks& cb) {
    if (list.empty())
        return Failure("No TIFF files to merge.");
    // With one file neither outputName nor alsoPdf matters: a.tif becomes a.pdf beside it.
    if (list.size() == 1)
        return ConvertToPdf(list.front(), cb);
    const fs::path output = MergeOutputName(outputName);
    if (alsoPdf) {
        // Both questions come before any work, so a "no" to the PDF does not leave a merge done.
        fs::path pdfPath = output;
        pdfPath.replace_extension(".pdf");
        if (!MayWrite(pdfPath, cb))
            return NotReplaced(pdfPath);
    }
    MergeResult merged = MergeTiffs(list, output, cb);
    if (merged.outcome != MergeOutcome::Done || !alsoPdf)
        return merged;
    MergeCallbacks pdfCallbacks = cb;
    pdfCallbacks.confirmReplace = [](const fs::path&) { return true; }; // already asked above
    MergeResult converted = ConvertToPdf(output, pdfCallbacks);
    // The TIFF goes first, and it is listed even when the PDF step failed, because the merge has
    // already written it.
    converted.written.insert(converted.written.begin(), output);
    return converted;
}

} // namespace lentara
