// What the desktop viewer's document and view do, without a window: opening a file or a slide
// file, paging, stepping through slides, Play, one level of undo and redo, the original image,
// the image information and saving. The window layer shows `Shown()` and `Status()` after each
// call and drives Play with a timer.
#pragma once

#include "lentara/LentaraPreferences.h"
#include "lentara/SlideFile.h"
#include "raster/Image.h"
#include "raster/ViewerFile.h"
#include "viewershared/CVEKDoc.h"
#include "viewershared/ImageInformation.h"
#include "viewershared/ZoomStyle.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lentara {

inline constexpr std::string_view kRefusedMessage = "Lentara does not support LZW TIFF and GIF formats";
inline constexpr std::string_view kProblemMessage =
    "There is a problem with this image. Please check the image name and size";
inline constexpr std::string_view kPageExceedsMessage =
    "The requested page number exceeds the total number of pages in this Multi-Page File";
inline constexpr std::string_view kFileExistsMessage =
    "File already Exists. Please Save with a different name";
inline constexpr std::string_view kFormatNotSupportedMessage = "Format not Supported";

class ViewSession {
public:
    explicit ViewSession(LentaraPreferences& prefs);

    // This program's document open: a slide file (by its extension) or an image file. False when
    // the open fails (the message was shown). With PageCounting::Later a multi-page TIFF shows
    // page 1 before its pages are counted: the status stays empty until CountPages.
    bool OpenDocument(const std::filesystem::path& path,
                      raster::PageCounting counting = raster::PageCounting::Now);
    // Finishes a page count left for later: the page count and the status "Page 1/N". False
    // when no count was pending. Every command that needs the count runs it first.
    bool CountPages();
    bool PagesPending() const { return m_countPending; }
    // An empty document: no image, no slides.
    void NewDocument();

    // Loads page 1 of a file as the shown and original image; 1 on success (also for a refused
    // format, which leaves no image), else the failure code after the message.
    int LoadImage(const std::filesystem::path& path,
                  raster::PageCounting counting = raster::PageCounting::Now);

    // Navigation; each change of page or slide shows the new image as loaded (undo, redo and
    // original start again from it).
    void Previous();
    void Next();
    void First();
    void Last();
    // Go To: false with the message for a page above the page count; numbers below 1 are refused.
    bool GoTo(int page);

    // Play: Start, then one Step per timer tick until it returns false; Stop ends it.
    void StartPlay();
    bool PlayStep();
    void Stop();
    bool IsRunning() const { return m_running; }
    // The wait between steps in milliseconds: 0 for fast (next step when idle), 1000 or 2000.
    int PlayDelayMs() const;

    // One level of undo around an in-place edit: SaveUndoCopy before it, MarkChanged after it
    // succeeded (the edit changed Shown() in place). The Imaging commands use ReplaceShown
    // instead, so only a real change takes the undo level (lentara/ImagingCommands.h).
    void SaveUndoCopy();
    void MarkChanged(bool sizeChanged = false);
    raster::Image& ShownForEdit() { return m_shown; }
    // An image command's result: the shown image becomes the undo level, the result is shown.
    void ReplaceShown(raster::Image result, bool sizeChanged);
    // Whether the last image command changed the image's size.
    bool SizeChanged() const { return m_sizeChanged; }
    // The view was zoomed by a tool: Original (which also resets the zoom) becomes available;
    // the undo level is left alone.
    void MarkViewChanged() { m_originalDisabled = false; }
    void Undo();
    void Redo();
    void Original();

    // Enabling rules of the commands.
    bool HasImage() const { return !m_shown.Empty(); }
    bool CanSave() const { return HasImage() && !m_running; }
    bool CanUndo() const { return !m_undoDisabled; }
    bool CanRedo() const { return !m_redoDisabled && m_undoDisabled; }
    bool CanOriginal() const { return !m_originalDisabled; }
    bool CanGoTo() const { return m_multiPage && !m_running; }
    bool CanPrevious() const;
    bool CanNext() const;
    bool CanPlay() const;
    bool CanStop() const { return m_running; }
    bool CanImageInfo() const { return HasImage() && !m_running; }

    const raster::Image& Shown() const { return m_shown; }
    // Grows by one whenever Shown() is replaced, so a window knows when to redraw.
    unsigned ShownVersion() const { return m_version; }
    const std::string& Status() const { return m_status; }
    const std::filesystem::path& ShownPath() const { return m_shownPath; }
    const std::filesystem::path& DocumentPath() const { return m_documentPath; }
    // The file information of page 1 of the shown file.
    const raster::ViewerFileInfo& ShownInfo() const { return m_info; }

    int CurrentPage() const { return m_currentPage; }
    // While a count is pending (PagesPending), PageCount and ShownInfo().pages hold only the pages
    // known so far: a caller that needs them all runs CountPages first.
    int PageCount() const { return m_pageCount; }
    bool IsMultiPage() const { return m_multiPage; }
    bool HasSlides() const { return m_slideTotal > 0; }
    int SlideIndex() const { return m_slideIndex; }
    int SlideCount() const { return m_slideCount; }
    const std::vector<std::string>& Slides() const { return m_slides; }

    // The File Information values of the shown image and its file.
    struct FileInformation {
        std::string fileName;
        viewer::ImageInformation image;
        int position = 1, positionOf = 1; // "Slide ... of"
    };
    bool Describe(FileInformation& out);

    // Saving. The shown slide or image alone: an existing target is refused with its message.
    // A multi-page file: every page written into a hidden temporary file beside the target, which
    // replaces it only when whole; the view then shows page 1 of the file that was open. Both
    // return a raster status (kOk on success) after showing a message for a failure.
    bool SavesAllPages() const { return !(m_slideTotal >= 2) && m_multiPage; }
    int SaveSingle(const std::filesystem::path& target, raster::FileFormat format, int tiffCode);
    int SaveAllPages(const std::filesystem::path& target, int tiffCode);

    // Printing shows every page or slide as it prints it. Each is loaded as a page change loads
    // it (the undo level cleared; the load message and false on failure, the view unchanged).
    bool ShowPrintedPage(int page) { return ShowPage(page); }
    bool ShowPrintedSlide(int index);
    void SetStatus(std::string text) { m_status = std::move(text); }

private:
    void ClearUndo();
    bool ShowSlide();
    bool ShowPage(int page);
    void SetShown(raster::Image image);
    void Message(std::string_view text) const;

    LentaraPreferences& m_prefs;
    CVEKDoc m_file{"Lentara"};
    std::filesystem::path m_documentPath, m_shownPath;
    raster::ViewerFileInfo m_info;
    raster::Image m_shown, m_original, m_undo, m_redo;
    bool m_undoDisabled = true, m_redoDisabled = true, m_originalDisabled = true;
    bool m_sizeChanged = false;
    int m_pageCount = 1, m_currentPage = 1; // m_pageCount: the pages known while a count is pending
    bool m_multiPage = false;
    bool m_countPending = false;
    std::vector<std::string> m_slides;
    bool m_localSlides = false;
    int m_slideIndex = 0, m_slideCount = 1, m_slideTotal = 0;
    bool m_running = false;
    std::string m_status;
    unsigned m_version = 0;
};

// Save choices. TIFF targets offer compressions for the image's depth (never LZW); other targets
// JPEG and BMP.
struct SaveEntry {
    std::string_view label;
    raster::FileFormat format;
    int tiffCode; // for TIFF entries
};
std::vector<SaveEntry> SaveEntries(bool tiffTarget, int bitsPerPixel);
// Whether a path names a TIFF for the save dialog: it contains ".tif", ".TIF" or ".Tif".
bool IsTiffSavePath(const std::filesystem::path& path);
// The entry preselected for a file of this depth and format code: the one writing it the way it
// is stored; 0 when none matches.
int PreselectedEntry(int bitsPerPixel, int formatCode);

// The File Information name of a format code; empty for a code without one.
std::string_view FormatName(int code);

// The zoom mode of a display style: 0 actual size, 1 fit, 2 stretch, 3 fit height, 4 and 5 fit width.
viewer::ZoomMode ZoomForStyle(int style);

} // namespace lentara
