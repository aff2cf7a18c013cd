/*
 * Writes the pages of a document to disk, as one merged file or one file per page, and converts
 * the TIFF to PDF when the format asks for it. A SaveRun goes through Begin, AddPage for the pages
 * in turn, an optional Abort, and Finish. Merged pages collect in a temporary file beside the
 * target, which Finish renames into place only for a complete run. SaveLoop drives a run from a
 * page source, while PrintedPageSaver drives one from pages as they are printed. Helpers build
 * file names, TIFF codes, status lines and error reports, and SaveSite shows the messages.
 */
#include "viewercontrol/SaveRun.h"

#include "viewercontrol/ControlTexts.h"
#include "viewershared/CPalometApp.h"

#include <desktop/Desktop.h>
#include <pdf/TiffToPdf.h>
#include <raster/ImageLibrary.h>
#include <raster/Status.h>
#include <raster/ViewerFile.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace viewer {

namespace {

// Text beyond 255 characters is cut. The arguments pass through C varargs, so numbers and C
// strings fit, but a std::string does not.
template <typename... A> std::string Format(const char* fmt, A... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// An empty hidden file ".<name>.XXXXXX" beside `target`, reserved so that no other writer picks
// the same name; empty when the folder takes no file.
std::filesystem::path ReserveTemporaryBeside(const std::filesystem::path& target) {
    // The temporary file shares the target's folder, and so its file system, which lets the final
    // rename work without copying.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X characters inside the pattern itself, so the pattern holds the real
    // file name afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

// A CCITT code for a page that is not 1-bit (a colour page in a bilevel patent): PackBits.
int CodeForPage(int tiffCode, const raster::Image& image) {
    // The method sits in the low four bits. Masking them out lets the comparison work when
    // TiffCodeForFormat has added the one-strip flag.
    const int method = tiffCode & 0xF;
    const bool ccitt =
        method == raster::kTiffCcittMh || method == raster::kTiffG4 || method == raster::kTiffG3;
    return ccitt && image.Bits() != 1 ? raster::kTiffPackBits : tiffCode;
}

} // namespace

std::string_view SaveModeText(SaveMode mode) {
    switch (mode) {
    case SaveMode::Image:
        return "IMAGE_Save";
    case SaveMode::MultiPage:
        return "MULTIPAGE_Save";
    case SaveMode::UsptoSingle:
        return "USPTO_SaveSINGLE_WEB";
    case SaveMode::UsptoAll:
        return "USPTO_SaveALL_WEB";
    case SaveMode::UsptoSections:
        return "USPTO_SaveSECTIONS_WEB";
    }
    return "";
}

// Section numbers are 0 front page, 1 drawings, 2 specifications and 3 claims, and the three
// tables here share that order. Any other number gives an empty view.
std::string_view SectionSuffix(int section) {
    static constexpr std::string_view kSuffixes[] = {"-pg1", "-drw", "-spe", "-clm"};
    return section >= 0 && section < 4 ? kSuffixes[section] : std::string_view{};
}

std::string_view SectionTitle(int section) {
    static constexpr std::string_view kTitles[] = {"Front Page", "Drawings", "Specifications", "Claims"};
    return section >= 0 && section < 4 ? kTitles[section] : std::string_view{};
}

std::string_view SectionFailedMessage(int section) {
    // The front page has an empty entry, so a caller gets no failure text for section 0.
    static constexpr std::string_view kMessages[] = {"", "Drawings Section Save Failed",
                                                     "Specifications Section Save Failed",
                                                     "Claims Section Save Failed"};
    return section >= 0 && section < 4 ? kMessages[section] : std::string_view{};
}

// The folder is joined as plain text, so folderSlash has to end with its separator. With "/p/",
// number "123" and page 4, a single patent page is offered as "/p/123-4.tif" and a whole patent as
// "/p/123.tif". Local files are offered without an extension.
std::string OfferedSaveName(SaveMode mode, const std::string& folderSlash, const std::string& number,
                            int page, const std::filesystem::path& localFile) {
    switch (mode) {
    case SaveMode::Image:
    case SaveMode::MultiPage:
        return folderSlash + localFile.stem().string();
    case SaveMode::UsptoSingle:
        return folderSlash + number + "-" + std::to_string(page) + ".tif";
    case SaveMode::UsptoAll:
    case SaveMode::UsptoSections:
        return folderSlash + number + ".tif";
    }
    return folderSlash;
}

// Puts the suffix between stem and extension: "/p/123.tif" with "-drw" gives "/p/123-drw.tif". The
// extension is added with +=, since /= would make it a path component of its own.
std::filesystem::path SuffixedName(const std::filesystem::path& chosen, std::string_view suffix) {
    std::filesystem::path name = chosen.parent_path() / (chosen.stem().string() + std::string(suffix));
    name += chosen.extension();
    return name;
}

// Applied after the section suffix, so page 4 of the drawings becomes "123-drw-4.tif".
std::filesystem::path PageFileName(const std::filesystem::path& chosen, int page) {
    return SuffixedName(chosen, "-" + std::to_string(page));
}

std::string_view SaveDialogTitle(int saveFormat) {
    switch (saveFormat) {
    case 1:
        return "Saveas TIFF";
    case 2:
        return "Saveas PDF";
    default:
        return "Saveas pdf,tiff";
    }
}

std::string_view SaveFormatText(int saveFormat) {
    switch (saveFormat) {
    case 1:
        return "TIFF Only";
    case 2:
        return "PDF Only";
    default:
        return "TIFF and PDF";
    }
}

// Reverses SaveFormatText. Text it does not know counts as 0, TIFF and PDF.
int SaveFormatFromText(std::string_view text) {
    if (text == "TIFF Only")
        return 1;
    if (text == "PDF Only")
        return 2;
    return 0;
}

// The depth decides along with the format, since CCITT coding holds 1-bit pixels only. A JPEG
// source with 24 bits stays JPEG, while one with 1 bit becomes Group 4 in one strip. CodeForPage
// corrects the result later for a single page of another depth.
int TiffCodeForFormat(int formatCode, int bitsPerPixel) {
    namespace fc = raster::formatcode;
    const bool bilevel = bitsPerPixel == 1;
    // A bilevel page goes into one strip: one CCITT image per page when it becomes a PDF.
    const int ccittStrip = raster::kTiffOneStrip;
    switch (formatCode) {
    case fc::kTiffNoneRgb:
    case fc::kTiffNoneCmyk:
    case fc::kTiffNoneYcbcr:
        return raster::kTiffNone;
    case fc::kTiffCcitt:
    case fc::kTiffG3OneD:
        return bilevel ? raster::kTiffCcittMh | ccittStrip : raster::kTiffPackBits;
    case fc::kTiffG3TwoD:
        return bilevel ? raster::kTiffG3 | ccittStrip : raster::kTiffPackBits;
    case fc::kJpeg411:
    case fc::kTiffJpeg411:
    case fc::kJpeg422:
    case fc::kTiffJpeg422:
        return bilevel ? raster::kTiffG4 | ccittStrip : raster::kTiffJpeg;
    default:
        // Group 4 is what a page without a code of its own gets (the patent pages' format).
        return bilevel ? raster::kTiffG4 | ccittStrip : raster::kTiffPackBits;
    }
}

// The end is tested first, so 12 to 20 of 15 pages gets the end message, and so does 20 to 18.
// With the end in range, 0 to 3 or 5 to 2 is invalid. A range of 3 to 3 while page 3 is shown
// becomes SingleCurrent; with another page shown it keeps the default kind.
SaveRangeCheck CheckSaveRange(int from, int to, int pageCount, int currentPage) {
    SaveRangeCheck check;
    if (to > pageCount) {
        check.kind = SaveRangeCheck::Refused;
        check.message = kEndOutOfRange;
    } else if (to < from || from < 1) {
        check.kind = SaveRangeCheck::Refused;
        check.message = kRangeInvalid;
    } else if (from == to && from == currentPage) {
        check.kind = SaveRangeCheck::SingleCurrent;
    }
    return check;
}

std::string SavedPageStatus(int page) {
    return Format("Saved Page %d ", page);
}

// Playback is tested before aborted, so its text wins when both are set.
std::string SaveFinishedStatus(bool playback, bool aborted, int page) {
    if (playback)
        return Format("Playback DONE.Page-%d", page);
    if (aborted)
        return Format("Save Abort:Page-%d", page);
    return Format("Save Done:Page-%d", page);
}

std::string SaveErrorStatus(int page) {
    return Format("P:%d - Save Error ", page);
}

TransferReport SaveErrorReport(int number, int page, int status) {
    TransferReport r;
    r.heading = Format("SAVE ERROR-%d", number);
    r.shortLine = raster::StatusText(status);
    r.reason = "Please refer to FAQ's at " + std::string(kMakerWebSite);
    r.explanation = Format("Error No: %d", status);
    r.page = page;
    r.pageLine = Format("Page %d", page);
    return r;
}

// Fills in just enough of a run, saving a patent page at this number, for NetworkErrorReport to
// produce its report.
TransferReport SaveIncompleteReport(int page) {
    ViewRuns runs;
    runs.saving = true;
    runs.saveCounter = page;
    TransferKind kind;
    kind.usptoPage = true;
    return NetworkErrorReport(runs, kind);
}

void SaveSite::ShowReport(const TransferReport& report) {
    std::string text = report.heading;
    // Pointers avoid copying the strings into the list. Empty lines are skipped, so a report
    // without a page leaves no gap.
    for (const std::string* line : {&report.pageLine, &report.shortLine, &report.reason, &report.explanation})
        if (!line->empty())
            text += "\n" + *line;
    desktop::Messages().Show(text, "Sorvia", desktop::Buttons::Ok, desktop::Icon::Error);
}

void SaveSite::ShowMessage(const std::string& text) {
    desktop::Messages().Show(text, "Sorvia", desktop::Buttons::Ok, desktop::Icon::Information);
}

bool ConvertToPdf(const std::filesystem::path& tiff, int saveFormat, SaveSite& site) {
    const std::string path = tiff.string();
    // The result 1 means success. The creator text is passed as a C string, so it has to end with
    // a null character, which a string_view alone does not promise.
    if (pdf::TiffToPdf(path.c_str(), nullptr, kCreatorText.data(), "", "", "", "", "", "") != 1) {
        site.ShowMessage(std::string(kPdfConversionError));
        return false;
    }
    // Reached after a successful conversion only, so a failed one leaves the TIFF in place.
    if (saveFormat == 2)
        desktop::MoveToTrash(tiff); // the TIFF stays when there is no trash: nothing is lost
    return true;
}

// The PDF carries the name of its TIFF: "/p/123.tif" becomes "/p/123.pdf". This matters for
// PDF-only saves, where the recorded last file still has the TIFF name.
std::filesystem::path SavedFileToOpen(const std::filesystem::path& path, bool asPdf) {
    if (!asPdf)
        return path;
    std::filesystem::path pdfPath = path;
    pdfPath.replace_extension(".pdf");
    return pdfPath;
}

std::string NoReaderMessage(bool pdf) {
    const std::string support(CPalometApp::kSupportAddress);
    const std::string uncheck =
        "Uncheck the **View the Patents** option in Save Options so that you will not "
        "see this message again";
    if (pdf)
        return "Sorvia cannot locate your PDF Reader.\nTry opening Patents manually using a PDF Reader.\n"
               "---If you are sure you have the PDF Reader, Please email " +
               support +
               " for support.\n---If you are sure you have the PDF Reader, Sorvia is unable to locate it.\n" +
               uncheck;
    return "Sorvia cannot locate your TIFF Viewer.\nTry opening Patents manually using Lentara.\n"
           "---If you are sure you have the PDF Viewer, Please email " +
           support +
           " for support.\n---If you are sure you have the TIFF Viewer, Sorvia is unable to locate it.\n" +
           uncheck;
}

bool OpenSavedFile(const std::filesystem::path& path, bool asPdf, SaveSite& site) {
    const std::filesystem::path file = SavedFileToOpen(path, asPdf);
    if (desktop::OpenWithDefault(file))
        return true;
    // The wording follows the file's real extension, so a path that already ends in .pdf gets the
    // PDF text even when asPdf is false.
    site.ShowMessage(NoReaderMessage(file.extension() == ".pdf"));
    return false;
}

// The site is kept by reference and has to outlive the run.
SaveRun::SaveRun(SaveRunOptions options, SaveSite& site) : m_options(std::move(options)), m_site(site) {}

// A run that ends without a successful Finish leaves no temporary file behind.
SaveRun::~SaveRun() {
    DropTemporary();
}

std::filesystem::path SaveRun::MergedTarget() const {
    return SuffixedName(m_options.chosen, m_options.suffix);
}

// Errors are swallowed through the error_code, as the destructor calls this too. Clearing the name
// also tells WriteMerged that no page has been written yet.
void SaveRun::DropTemporary() {
    if (m_temporary.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(m_temporary, ec);
    m_temporary.clear();
}

// Has to come before the first AddPage. A reused run drops its old temporary file and its old
// result here, so nothing carries over into the new one.
void SaveRun::Begin(int first, int last) {
    DropTemporary();
    m_first = first;
    m_last = last;
    m_result = {};
    m_mergedFailed = false;
    m_finished = false;
    m_firstUnreported = 0;
}

// Takes one page, where a null or empty image means the page did not arrive. Missing pages do not
// stop a per-page run, but they make it incomplete. Page numbers start at 1, so 0 in firstMissing
// and m_firstUnreported means none, and just the first such page is kept.
bool SaveRun::AddPage(int page, const raster::Image* image, bool failureReported) {
    if (m_finished || m_result.aborted)
        return false;
    if (image == nullptr || image->Empty()) {
        if (m_result.firstMissing == 0)
            m_result.firstMissing = page;
        if (!failureReported && m_firstUnreported == 0)
            m_firstUnreported = page;
        // A merged file with a hole would look whole: it is not kept.
        if (!m_options.perPage) {
            m_mergedFailed = true;
            DropTemporary();
        }
        return false;
    }
    // A write failure has shown its own report by now, so it counts as missing but is not noted as
    // unreported.
    const bool ok = m_options.perPage ? WritePageFile(page, *image) : WriteMerged(page, *image);
    if (ok)
        ++m_result.written;
    else if (m_result.firstMissing == 0)
        m_result.firstMissing = page;
    return ok;
}

bool SaveRun::WritePageFile(int page, const raster::Image& image) {
    const std::filesystem::path file = PageFileName(SuffixedName(m_options.chosen, m_options.suffix), page);
    const int status =
        raster::SaveViewerImage(file, image, m_options.format, CodeForPage(m_options.tiffCode, image), false);
    if (status != raster::kOk) {
        m_site.ShowReport(SaveErrorReport(kSaveWritePage, page, status));
        return false;
    }
    // Ends up as the last page written, which is the file a caller opens after the run.
    m_result.lastFile = file;
    // The result is not used: a failed conversion shows its own message, and the page still counts
    // as written because its TIFF exists.
    if (m_options.saveFormat != 1 && m_options.format == raster::FileFormat::Tiff)
        ConvertToPdf(file, m_options.saveFormat, m_site);
    return true;
}

bool SaveRun::WriteMerged(int page, const raster::Image& image) {
    // A failure clears the temporary name. Without this test the next page would look like the
    // first one and start a new file that lacks the earlier pages.
    if (m_mergedFailed)
        return false;
    const bool firstPage = m_temporary.empty();
    const int code = CodeForPage(m_options.tiffCode, image);
    int status = raster::kOk;
    if (firstPage) {
        m_temporary = ReserveTemporaryBeside(MergedTarget());
        // An empty name means the folder took no file, which is reported like a failed open. The
        // last argument is false for the first page and true for the ones added after it.
        status = m_temporary.empty()
                     ? raster::kOpenFailed
                     : raster::SaveViewerImage(m_temporary, image, m_options.format, code, false);
    } else {
        status = raster::SaveViewerImage(m_temporary, image, m_options.format, code, true);
    }
    if (status != raster::kOk) {
        // The report only: nothing is written anywhere else, and the target stays as it was.
        m_site.ShowReport(SaveErrorReport(firstPage ? kSaveFirstPage : kSaveAddPage, page, status));
        m_mergedFailed = true;
        DropTemporary();
        return false;
    }
    return true;
}

// Marks the run but does not end it, so Finish has to follow. The merged file is dropped, while
// page files already written stay on disk.
void SaveRun::Abort(int page) {
    if (m_finished)
        return;
    m_result.aborted = true;
    m_result.abortPage = page;
    DropTemporary();
}

bool SaveRun::Finish() {
    // A second call returns the stored outcome without renaming, converting or reporting again.
    if (m_finished)
        return m_result.complete;
    m_finished = true;
    // Both ends count: pages 3 to 7 expect 5. A run with 4 written is incomplete.
    const int expected = m_last - m_first + 1;
    bool complete = !m_result.aborted && m_result.firstMissing == 0 && m_result.written == expected;
    if (!m_options.perPage) {
        if (complete && !m_temporary.empty()) {
            std::error_code ec;
            const std::filesystem::path target = MergedTarget();
            // The rename replaces an existing target in one step, so the old file stays whole
            // until the new one is ready.
            std::filesystem::rename(m_temporary, target, ec);
            if (ec) {
                m_site.ShowReport(SaveErrorReport(kSaveAddPage, m_last, raster::kWriteFailed));
                complete = false;
            } else {
                m_temporary.clear();
                m_result.lastFile = target;
            }
        }
        // After a successful rename the name is empty and this does nothing. In the other cases it
        // removes the partial file.
        DropTemporary();
        // Comes after the rename, since the conversion works on the final file and the PDF takes
        // its name from it.
        if (complete && m_options.saveFormat != 1 && m_options.format == raster::FileFormat::Tiff)
            ConvertToPdf(m_result.lastFile, m_options.saveFormat, m_site);
    }
    m_result.complete = complete;
    // One report covers the run, naming the first page whose loss nobody has told the user about.
    // An abort is the user's own act and gets none.
    if (!complete && !m_result.aborted && m_firstUnreported != 0)
        m_site.ShowReport(SaveIncompleteReport(m_firstUnreported));
    return complete;
}

// Fetches and saves one page at a time, with a fresh image per page, so one decoded page is held
// here at once. PageDone follows a missing page as well, but not an aborted one. Finish runs after
// an abort too, so the result is settled either way.
SaveRunResult SaveLoop(SaveRun& run, SavePageSource& source, int first, int last) {
    run.Begin(first, last);
    for (int page = first; page <= last; ++page) {
        raster::Image image;
        const PageArrival arrival = source.FetchPage(page, image);
        if (arrival == PageArrival::Aborted) {
            run.Abort(page);
            break;
        }
        // Failed means the source has already reported the loss, so Finish does not report that
        // page again.
        run.AddPage(page, arrival == PageArrival::Image ? &image : nullptr, arrival == PageArrival::Failed);
        source.PageDone(page);
    }
    run.Finish();
    return run.Result();
}

PrintedPageSaver::PrintedPageSaver(SaveRunOptions options, SaveSite& site, int first, int last,
                                   bool openAfter, bool openPdf)
    : m_run(std::move(options), site), m_site(site), m_openAfter(openAfter), m_openPdf(openPdf) {
    // Begun right here, so the printing code can hand over pages without a separate start call.
    m_run.Begin(first, last);
}

bool PrintedPageSaver::SavePrintedPage(int printCounter, const raster::Image* image) {
    // With pages 2 to 4, counter 5 is refused, as is any page once the run has finished.
    if (m_run.Finished() || printCounter < m_run.First() || printCounter > m_run.Last())
        return false;
    const bool written = m_run.AddPage(printCounter, image);
    // The order of the tests matters: Finish stands before m_openAfter, so the run is completed
    // even when nothing is to be opened. An incomplete run opens nothing.
    if (printCounter == m_run.Last() && m_run.Finish() && m_openAfter)
        OpenSavedFile(m_run.Result().lastFile, m_openPdf, m_site);
    return written;
}

void PrintedPageSaver::Abort(int page) {
    m_run.Abort(page);
    // Finish closes the run, so pages still coming from the printer are refused by
    // SavePrintedPage.
    m_run.Finish();
}

} // namespace viewer
