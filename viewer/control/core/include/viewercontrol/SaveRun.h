// Saving what the control shows: the file names of each save mode, the range rules, the page
// loop that writes fetched or loaded pages, the PDF conversion beside a saved TIFF and opening
// the result with the desktop's program.
//
// A merged file is written into a hidden temporary file beside its target and renamed over the
// target only when every page of the range was written, so a failed or stopped run never leaves
// a complete-looking partial file over an earlier save. A page is written only when it arrived
// as an image; anything else makes the run incomplete (reported, no PDF, no opening).
#pragma once

#include "viewercontrol/TransferTexts.h"

#include <raster/Codecs.h>
#include <raster/Image.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace viewer {

// How the save dialog is primed and the names are built.
enum class SaveMode { Image, MultiPage, UsptoSingle, UsptoAll, UsptoSections };
// "IMAGE_Save", "MULTIPAGE_Save", "USPTO_SaveSINGLE_WEB", "USPTO_SaveALL_WEB", "USPTO_SaveSECTIONS_WEB".
std::string_view SaveModeText(SaveMode mode);

// Sections by index: 0 Front Page, 1 Drawings, 2 Specifications, 3 Claims. Out of range: "".
std::string_view SectionSuffix(int section);        // "-pg1", "-drw", "-spe", "-clm"
std::string_view SectionTitle(int section);         // "Front Page", "Drawings", ...
std::string_view SectionFailedMessage(int section); // "Drawings Section Save Failed"; "" for Front Page

// The name offered in the save dialog. `folderSlash` ends in "/"; `localFile` is the shown file
// (image and multi-page modes: its stem, the dialog adds the extension).
std::string OfferedSaveName(SaveMode mode, const std::string& folderSlash, const std::string& number,
                            int page, const std::filesystem::path& localFile = {});
// The chosen name without its extension, plus `suffix`, plus the extension: "N.tif" with "-3"
// gives "N-3.tif", with "-drw" "N-drw.tif". Only the last extension counts.
std::filesystem::path SuffixedName(const std::filesystem::path& chosen, std::string_view suffix);
std::filesystem::path PageFileName(const std::filesystem::path& chosen, int page);

// The save dialog's title and the format texts by SAVE_Format (0, 1, 2; others as 0).
std::string_view SaveDialogTitle(int saveFormat);
std::string_view SaveFormatText(int saveFormat); // "TIFF and PDF", "TIFF Only", "PDF Only"
int SaveFormatFromText(std::string_view text);   // 0 for an unknown text

// The savetifpage code that keeps a page's compression (a viewer format code) where the page's
// depth allows it: CCITT stays CCITT, JPEG stays JPEG, anything else (LZW included) is written
// with PackBits, uncompressed stays uncompressed. A CCITT code on a page that is not 1-bit
// becomes PackBits.
int TiffCodeForFormat(int formatCode, int bitsPerPixel);

// The range of a "Save Range" choice.
struct SaveRangeCheck {
    enum Kind { Range, SingleCurrent, Refused } kind = Range;
    std::string message; // for Refused
};
// `to` above the page count: "Requested End Page is Out of Range."; `to` below `from`: "The Range
// is Invalid Please Select the correct Range. ". Equal ends at the current page save that page
// alone; equal ends elsewhere save one file per page (the caller forces that style).
SaveRangeCheck CheckSaveRange(int from, int to, int pageCount, int currentPage);
inline constexpr std::string_view kEndOutOfRange = "Requested End Page is Out of Range.";
inline constexpr std::string_view kRangeInvalid = "The Range is Invalid Please Select the correct Range. ";

// Status texts.
std::string SavedPageStatus(int page);                                 // "Saved Page %d "
std::string SaveFinishedStatus(bool playback, bool aborted, int page); // "Save Done:Page-%d" ...
std::string SaveErrorStatus(int page);                                 // "P:%d - Save Error "
inline constexpr std::string_view kSaveCancelled = "Save Cancelled..";
inline constexpr std::string_view kBeginSaving = "Begin SAVING...";
inline constexpr std::string_view kSaving = "Saving...";
inline constexpr std::string_view kPdfConversionError = "PDF Conversion Error";
inline constexpr std::string_view kSectionsTimeOut =
    "Time Out Searching and Saving the Requested Section. Please Try Again.";
inline constexpr std::string_view kSectionsUnknown =
    "Save Failed. Unable to identify the Sections. Please Try Again.";
inline constexpr std::string_view kCreatorText = "Sorvia 7.0";

// SAVE ERROR numbers.
enum SaveError : int {
    kSaveFirstPage = 1000, // the first page of a merged file cannot be written
    kSaveAddPage = 1001,   // a later page cannot be added to the merged file
    kSaveCopyPage = 1003,  // a page cannot be copied for its own file
    kSaveWritePage = 1004, // a page's own file cannot be written
    kSaveCopyCurrent = 1007,
    kSaveWriteCurrent = 1008,
};
// The report of a SAVE ERROR: heading "SAVE ERROR-<number>", the library's text for `status`,
// the FAQ line and "Error No: %d" with the status.
TransferReport SaveErrorReport(int number, int page, int status);
// The report of a run whose page `page` did not arrive as an image: the "Save Process is not
// complete" explanation.
TransferReport SaveIncompleteReport(int page);

// Where the save run's reports and messages go.
class SaveSite {
public:
    virtual ~SaveSite() = default;
    // Default: a message box with the report's lines (desktop::Messages()).
    virtual void ShowReport(const TransferReport& report);
    virtual void ShowMessage(const std::string& text);
    virtual void SetStatus(const std::string& /*text*/) {}
};

// TiffToPdf beside the TIFF with the creator "Sorvia 7.0". A failure shows "PDF Conversion Error"
// and keeps the TIFF; with SAVE_Format 2 the TIFF goes to the trash after a good conversion.
bool ConvertToPdf(const std::filesystem::path& tiff, int saveFormat, SaveSite& site);

// The file opened after saving: the PDF beside the TIFF when `asPdf` (the extension is replaced,
// nothing else in the path changes).
std::filesystem::path SavedFileToOpen(const std::filesystem::path& path, bool asPdf);
// Opens it with the desktop's program; false after the "cannot locate" message of its kind.
bool OpenSavedFile(const std::filesystem::path& path, bool asPdf, SaveSite& site);
// The messages when no program opens the file.
std::string NoReaderMessage(bool pdf);

struct SaveRunOptions {
    std::filesystem::path chosen; // the name chosen in (or offered by) the save dialog
    std::string suffix;           // a section's suffix; empty otherwise
    bool perPage = false;         // one file per page (chosen name + "-" + page)
    raster::FileFormat format = raster::FileFormat::Tiff;
    int tiffCode = 0x14; // savetifpage code: CCITT group 4, one strip per page
    int saveFormat = 0;  // SAVE_Format: 1 writes no PDF, 2 trashes the TIFF after the PDF
};

struct SaveRunResult {
    int written = 0;                // pages written
    int firstMissing = 0;           // the first page that did not arrive or could not be written; 0 none
    bool aborted = false;           // the run was stopped
    int abortPage = 0;              // the page it was stopped at
    bool complete = false;          // every page of the range is in its file (a merged target replaced)
    std::filesystem::path lastFile; // the last file completed (the merged target, or the last page file)
};

// One save run over pages `first` to `last`. Pages are handed in one at a time, in order; the
// run keeps one page in memory at most.
class SaveRun {
public:
    SaveRun(SaveRunOptions options, SaveSite& site);
    ~SaveRun(); // removes an unfinished temporary file; the target stays as it was
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    void Begin(int first, int last);
    // Page `page` arrived as `image`, or did not arrive as an image (nullptr). Writes it; false
    // when it was not written (the run is then incomplete; a SAVE ERROR was reported for a
    // failed write; a missing page is reported by Finish unless `failureReported`).
    bool AddPage(int page, const raster::Image* image, bool failureReported = false);
    // Stops the run at `page`: nothing more is written, a merged target stays as it was.
    void Abort(int page);
    // Ends the run: a merged file replaces its target only when complete, then becomes a PDF
    // (unless SAVE_Format 1). An incomplete run shows the "Save Process is not complete" report
    // (not after an abort). Returns Result().complete.
    bool Finish();

    const SaveRunResult& Result() const { return m_result; }
    // The merged file's final name (chosen name with the suffix).
    std::filesystem::path MergedTarget() const;
    bool Finished() const { return m_finished; }
    int First() const { return m_first; }
    int Last() const { return m_last; }

private:
    bool WriteMerged(int page, const raster::Image& image);
    bool WritePageFile(int page, const raster::Image& image);
    void DropTemporary();

    SaveRunOptions m_options;
    SaveSite& m_site;
    SaveRunResult m_result;
    std::filesystem::path m_temporary;
    int m_first = 1, m_last = 1;
    bool m_mergedFailed = false;
    bool m_finished = false;
    int m_firstUnreported = 0; // the first missing page the user was not told of
};

// What a save loop fetches its pages from: the image server or a local file.
// NotImage: the page did not come as an image and nobody told the user yet; Failed: the fetch
// failed and its report was already shown (the run's end does not repeat it).
enum class PageArrival { Image, NotImage, Failed, Aborted };
class SavePageSource {
public:
    virtual ~SavePageSource() = default;
    // Fetches page `page` (1-based) into `image`.
    virtual PageArrival FetchPage(int page, raster::Image& image) = 0;
    // Called after each page (the save counter's status, a pumped event loop).
    virtual void PageDone(int /*page*/) {}
};

// Fetches and writes every page from `first` to `last` through `run`, then finishes the run.
// Returns the run's result.
SaveRunResult SaveLoop(SaveRun& run, SavePageSource& source, int first, int last);

// Print plus save: the print run hands each page it fetched for printing to the save, which
// writes it as the save loop does (merged or one file per page). After the range's last page the
// run is finished (PDF unless SAVE_Format 1) and, when `openAfter`, the file is opened.
class PrintedPageSaver {
public:
    PrintedPageSaver(SaveRunOptions options, SaveSite& site, int first, int last, bool openAfter = false,
                     bool openPdf = false);

    // Page `printCounter` (first to last, in order) arrived as `image`, or not as an image
    // (nullptr). Returns true when it was written. Pages outside the range are ignored.
    bool SavePrintedPage(int printCounter, const raster::Image* image);
    // The print run was stopped: the run ends without replacing a merged target or opening.
    void Abort(int page);

    const SaveRun& Run() const { return m_run; }
    bool Finished() const { return m_run.Finished(); }

private:
    SaveRun m_run;
    SaveSite& m_site;
    bool m_openAfter, m_openPdf;
};

} // namespace viewer
