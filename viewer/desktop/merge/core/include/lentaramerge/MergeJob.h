// Merging TIFF files into one CCITT group 4 file and converting it to PDF, without a window.
//
// Pages are streamed: each page of each file is read once and appended to a hidden temporary
// file in the output's folder, which is renamed over the output only when every page is in. So
// memory does not grow with the page count, the output may also be one of the inputs, and a
// failed or stopped merge leaves whatever had the output name untouched.
//
// Grey and colour pages become 1 bit by a threshold at half brightness (luminance of the ITU-R
// 601 weights for colour): scanned text stays crisp and compresses well under group 4, where
// dithering would turn grey areas into noise that compresses badly.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lentara {

enum class MergeOutcome {
    Done,       // every file written
    Failed,     // `message` says why and names the file
    Stopped,    // the stop callback asked to stop; nothing was written under the final name
    NotReplaced // an existing file was not to be replaced; nothing written
};

struct MergeResult {
    MergeOutcome outcome = MergeOutcome::Done;
    std::string message;                        // the text for the user when not Done
    std::filesystem::path failingFile;          // the input that could not be read, when one failed
    std::vector<std::filesystem::path> written; // files written, in order (TIFF, then PDF)
};

struct MergeCallbacks {
    // Asked once for each existing file the job would replace; false leaves it alone and ends the
    // job with NotReplaced. Not set: existing files are not replaced.
    std::function<bool(const std::filesystem::path&)> confirmReplace;
    // Called before each page with the file index, the file count, the page within that file and
    // its page count; the dialog moves its bar and pumps events here.
    std::function<void(int file, int files, int page, int pages)> progress;
    // Polled between pages; true stops after the current page.
    std::function<bool()> stopRequested;
    // The status text: "Merging TIFFs", "TIFF to PDF".
    std::function<void(const std::string&)> status;
};

// The merge on its own: every page of every input, in order, into `output` as 1-bit group 4.
// Asks before replacing an existing output. Done, Failed, Stopped or NotReplaced.
MergeResult MergeTiffs(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                       const MergeCallbacks& callbacks);

// The PDF beside `tiff` (same name, ".pdf"), asking before replacing one. On failure the message
// is "Error Converting TIFF to PDF-1".
MergeResult ConvertToPdf(const std::filesystem::path& tiff, const MergeCallbacks& callbacks);

// What Merge/Convert does with the list in list order: one file is converted itself, whatever
// the style; several are merged into `outputName` (".tif" appended when it holds none) and, when
// `alsoPdf`, the merged file is converted, but only when the merge succeeded.
MergeResult MergeConvert(const std::vector<std::filesystem::path>& list, const std::string& outputName,
                         bool alsoPdf, const MergeCallbacks& callbacks);

} // namespace lentara
