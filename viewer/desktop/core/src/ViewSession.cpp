/*
 * Holds the state of one viewing session: the open file, the image on screen, the slide or page
 * position, the undo copies and the playing flag. OpenDocument resets all of it and loads a first
 * image; from then on movement goes through ShowSlide when m_slideTotal is above zero and through
 * ShowPage otherwise. Each change of the image raises m_version. A page count left for later is
 * settled by CountPages, which commands such as Next, Last and GoTo run before they look at the
 * position.
 */
#include "lentara/ViewSession.h"

#include "desktop/Desktop.h"
#include "raster/ImageLibrary.h"
#include "viewershared/FormatNames.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace lentara {

namespace {

// Two ints take at most 11 characters each, so the short status patterns used here fit the buffer;
// snprintf would cut a longer text instead of overrunning.
std::string Format(const char* pattern, int a, int b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// With the error code, a path that can't be examined counts as not regular instead of throwing.
bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A free hidden name beside the target for a file written whole before it takes the target's place.
std::filesystem::path HiddenTemporaryBeside(const std::filesystem::path& target) {
    // The name has to be in the target's own folder, because a rename can't cross file systems. A
    // target /a/b.tif gives the pattern /a/.b.tif.XXXXXX; a bare file name has no parent, hence
    // the dot.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the chosen letters into the pattern itself, so the finished name is read back
    // from there.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    // The writer creates the file itself; the name stays reserved only for this moment.
    std::filesystem::path path(pattern);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return path;
}

} // namespace

ViewSession::ViewSession(LentaraPreferences& prefs) : m_prefs(prefs) {}

void ViewSession::Message(std::string_view text) const {
    desktop::Messages().Show(text, kProgramName, desktop::Buttons::Ok, desktop::Icon::None);
}

// The version goes up with every new image, so a holder of an older number can tell that its copy
// is out of date.
void ViewSession::SetShown(raster::Image image) {
    m_shown = std::move(image);
    ++m_version;
}

// Frees both copies and disables the three commands, but leaves m_original alone: it belongs to
// the document and not to a single edit.
void ViewSession::ClearUndo() {
    m_undoDisabled = m_redoDisabled = m_originalDisabled = true;
    m_undo.Free();
    m_redo.Free();
    m_sizeChanged = false;
}

void ViewSession::NewDocument() {
    m_running = false;
    m_file.OnNewDocument();
    m_documentPath.clear();
    m_shownPath.clear();
    m_info = {};
    m_shown.Free();
    m_original.Free();
    ClearUndo();
    ++m_version;
    m_pageCount = m_currentPage = 1;
    m_multiPage = false;
    m_countPending = false;
    m_slides.clear();
    m_localSlides = false;
    m_slideIndex = 0;
    // A total of 0 is what marks a document without slides, while the count stays 1 so that a
    // single image reads "Showing 1/1".
    m_slideCount = 1;
    m_slideTotal = 0;
    m_status.clear();
}

// The session is emptied first, so a failed open leaves no document rather than the previous one.
// For a slide file the first listed image is loaded, and the other paths are not checked until
// they are shown.
bool ViewSession::OpenDocument(const std::filesystem::path& path, raster::PageCounting counting) {
    NewDocument();
    std::filesystem::path imagePath = path;
    if (IsSlidePath(path)) {
        SlideList list = ReadSlideFile(path);
        // A list without the local flag is turned away here, which includes the default list that
        // ReadSlideFile returns on failure.
        if (!list.local) {
            Message(kInternetSlideMessage);
            return false;
        }
        if (list.paths.empty()) {
            Message(kProblemMessage);
            return false;
        }
        m_localSlides = true;
        m_slides = std::move(list.paths);
        m_slideIndex = 0;
        m_slideCount = m_slideTotal = static_cast<int>(m_slides.size());
        imagePath = m_slides.front();
    }
    // The document path stays the slide file, while LoadImage records the image's own path in
    // m_shownPath.
    m_documentPath = path;
    // LoadImage has already shown any message it has; the second reset drops the slide list and
    // the paths set above.
    if (LoadImage(imagePath, counting) != 1) {
        NewDocument();
        return false;
    }
    return true;
}

// Returns 1 when the document counts as open and a raster status otherwise. Page state, undo
// copies and both images are cleared before the file is checked, so no failure leaves an old image
// beside a new path.
int ViewSession::LoadImage(const std::filesystem::path& path, raster::PageCounting counting) {
    m_pageCount = m_currentPage = 1;
    m_multiPage = false;
    m_countPending = false;
    ClearUndo();
    m_shown.Free();
    m_original.Free();
    ++m_version;
    m_shownPath = path;
    if (!IsRegularFile(path)) {
        Message(kProblemMessage);
        return raster::kOpenFailed;
    }
    if (!m_file.OnOpenDocument(path, counting))
        return raster::kOpenFailed;
    int status = m_file.Info(1, m_info);
    // A refused format still returns 1: the document stays open with its path and information but
    // without an image, and HasImage is what later calls test.
    if (status == raster::kOk && raster::IsRefusedFormat(m_info.format)) {
        Message(kRefusedMessage);
        return 1;
    }
    raster::Image image;
    if (status == raster::kOk)
        status = m_file.LoadPage(1, image);
    if (status != raster::kOk) {
        Message(kProblemMessage);
        return status;
    }
    if (m_info.pages > 1) {
        m_pageCount = m_info.pages;
        m_multiPage = true;
        // While the count is pending the status stays empty, since the total could still change;
        // CountPages fills it in.
        m_countPending = !m_file.PagesCounted();
        m_status = m_countPending ? std::string() : Format("Page %d/%d", m_currentPage, m_pageCount);
    } else {
        m_status = Format("Showing %d/%d", m_slideIndex + 1, m_slideCount);
    }
    SetShown(std::move(image));
    // This copy is what Original brings back, so it is taken before any edit can touch m_shown.
    m_original = m_shown;
    return 1;
}

// Does the postponed counting once and returns true only when it did. The flag is cleared first,
// so later calls cost nothing and callers can run it unconditionally.
bool ViewSession::CountPages() {
    if (!m_countPending)
        return false;
    m_countPending = false;
    m_pageCount = m_file.CountPages();
    m_info.pages = m_pageCount;
    m_status = Format("Page %d/%d", m_currentPage, m_pageCount);
    return true;
}

// Works from m_slideIndex, so the caller sets the index first and takes it back on failure, as
// Next does: 2 becomes 3, and 2 again if slide 3 can't be loaded.
bool ViewSession::ShowSlide() {
    const std::filesystem::path path = m_slides[static_cast<std::size_t>(m_slideIndex)];
    // Information and image go into locals first, so a failed load leaves m_info and the image on
    // screen as they were.
    raster::ViewerFileInfo info;
    raster::Image image;
    int status = raster::kOpenFailed;
    if (IsRegularFile(path) && m_file.OnOpenDocument(path)) {
        status = m_file.Info(1, info);
        if (status == raster::kOk)
            status = m_file.LoadPage(1, image);
    }
    if (status != raster::kOk) {
        Message(kProblemMessage);
        // Back to the slide still on screen, so later pages come from the right file.
        if (!m_shownPath.empty() && IsRegularFile(m_shownPath))
            m_file.OnOpenDocument(m_shownPath);
        return false;
    }
    m_shownPath = path;
    m_info = info;
    // Each slide is shown from its first page; paging belongs to the slide list.
    m_pageCount = m_currentPage = 1;
    m_multiPage = false;
    m_status = Format("Slide:%d/%d", m_slideIndex + 1, m_slideCount);
    SetShown(std::move(image));
    ClearUndo();
    // The original copy stays the image the slide list opened with: Original always leads back to it.
    return true;
}

// The page number is committed only after the load succeeded, so callers have nothing to put back
// on failure. Unlike a slide, each page becomes its own original.
bool ViewSession::ShowPage(int page) {
    raster::Image image;
    if (m_file.LoadPage(page, image) != raster::kOk) {
        Message(kProblemMessage);
        return false;
    }
    m_currentPage = page;
    m_status = Format("Page %d of %d", m_currentPage, m_pageCount);
    SetShown(std::move(image));
    ClearUndo();
    m_original = m_shown;
    return true;
}

// With no slides m_slideTotal is 0, so every index is turned away before ShowSlide reads m_slides.
bool ViewSession::ShowPrintedSlide(int index) {
    if (index < 0 || index >= m_slideTotal)
        return false;
    const int was = m_slideIndex;
    m_slideIndex = index;
    if (ShowSlide())
        return true;
    m_slideIndex = was;
    return false;
}

bool ViewSession::CanPrevious() const {
    if (m_running)
        return false;
    // Slides take precedence: while a list is open, the pages of a slide's file don't count.
    return m_slideTotal > 0 ? m_slideIndex > 0 : (m_multiPage && m_currentPage > 1);
}

bool ViewSession::CanNext() const {
    if (m_running)
        return false;
    return m_slideTotal > 0 ? m_slideIndex < m_slideTotal - 1 : (m_multiPage && m_currentPage < m_pageCount);
}

// A slide list needs a slide after the current one, but a paged file can be played from its last
// page too: the first PlayStep then stops and goes back to page 1.
bool ViewSession::CanPlay() const {
    if (m_running)
        return false;
    return m_slideTotal > 0 ? m_slideIndex < m_slideTotal - 1 : m_multiPage;
}

void ViewSession::Previous() {
    CountPages();
    if (m_slideTotal > 0) {
        if (m_slideIndex > 0) {
            --m_slideIndex;
            if (!ShowSlide())
                ++m_slideIndex;
        }
    } else if (m_multiPage && m_currentPage > 1) {
        ShowPage(m_currentPage - 1);
    }
}

void ViewSession::Next() {
    CountPages();
    if (m_slideTotal > 0) {
        if (m_slideIndex < m_slideTotal - 1) {
            ++m_slideIndex;
            if (!ShowSlide())
                --m_slideIndex;
        }
    } else if (m_multiPage && m_currentPage < m_pageCount) {
        ShowPage(m_currentPage + 1);
    }
}

void ViewSession::First() {
    CountPages();
    // Going to the first page or slide also ends playing; Previous, Next and Last leave the flag
    // alone.
    m_running = false;
    if (m_slideTotal > 0) {
        const int was = m_slideIndex;
        m_slideIndex = 0;
        if (!ShowSlide())
            m_slideIndex = was;
    } else if (m_multiPage) {
        ShowPage(1);
    }
}

void ViewSession::Last() {
    CountPages();
    if (m_slideTotal > 0) {
        // The old index is kept because the jump can be of any length, so stepping back by one
        // would not restore it.
        const int was = m_slideIndex;
        m_slideIndex = m_slideTotal - 1;
        if (!ShowSlide())
            m_slideIndex = was;
    } else if (m_multiPage) {
        ShowPage(m_pageCount);
    }
}

// Page numbers count from 1. Numbers below that fail silently, numbers above the count bring a
// message, and the current page succeeds without a reload, which keeps its edits and undo copy.
bool ViewSession::GoTo(int page) {
    CountPages();
    if (page < 1)
        return false;
    if (page > m_pageCount) {
        Message(kPageExceedsMessage);
        return false;
    }
    if (page == m_currentPage)
        return true;
    return ShowPage(page);
}

// Speed 2 waits 2000 ms, speed 1 waits 1000 ms, and any other value gives no delay.
int ViewSession::PlayDelayMs() const {
    return m_prefs.slideSpeed == 2 ? 2000 : m_prefs.slideSpeed == 1 ? 1000 : 0;
}

void ViewSession::StartPlay() {
    // Counting comes first because PlayStep compares with m_pageCount and doesn't count by itself.
    CountPages();
    if (!CanPlay())
        return;
    m_running = true;
    ClearUndo();
}

// Advances by one and returns whether playing goes on. With three slides from index 0, two calls
// show indexes 1 and 2 and return true; the third stops, shows index 0 and returns false. The last
// slide is thus on screen for a full delay before the view returns to the start.
bool ViewSession::PlayStep() {
    if (!m_running)
        return false;
    if (m_slideTotal > 0) {
        if (m_slideIndex >= m_slideTotal - 1) {
            m_running = false;
            m_slideIndex = 0;
            ShowSlide();
            return false;
        }
        ++m_slideIndex;
        if (!ShowSlide()) {
            // The index goes back to the slide still on screen, and playing ends so that the same
            // failure isn't reported at every step.
            --m_slideIndex;
            m_running = false;
        }
        return m_running;
    }
    if (m_currentPage >= m_pageCount) {
        m_running = false;
        ShowPage(1);
        return false;
    }
    if (!ShowPage(m_currentPage + 1))
        m_running = false;
    return m_running;
}

void ViewSession::Stop() {
    m_running = false;
}

// First half of an edit made in place: copy, change m_shown, then call MarkChanged. Undo stays
// disabled until MarkChanged if it was before, so an edit given up halfway enables nothing.
void ViewSession::SaveUndoCopy() {
    m_sizeChanged = false;
    m_undo = m_shown;
}

void ViewSession::MarkChanged(bool sizeChanged) {
    m_sizeChanged = sizeChanged;
    m_undoDisabled = false;
    m_originalDisabled = false;
    // An in-place edit doesn't pass through SetShown, so the version has to be raised here.
    ++m_version;
}

// For an edit that yields a new image: the old one is moved into the undo slot, which spares the
// copy that SaveUndoCopy makes.
void ViewSession::ReplaceShown(raster::Image result, bool sizeChanged) {
    m_undo = std::move(m_shown);
    SetShown(std::move(result));
    MarkChanged(sizeChanged);
}

void ViewSession::Undo() {
    if (!CanUndo())
        return;
    // The image is copied to the redo slot before it is replaced. m_undo keeps its content, so
    // Redo only has to enable undo again for the two to alternate.
    m_redo = m_shown;
    SetShown(m_undo);
    m_undoDisabled = true;
    m_redoDisabled = false;
}

void ViewSession::Redo() {
    if (!CanRedo())
        return;
    SetShown(m_redo);
    m_redoDisabled = true;
    m_undoDisabled = false;
}

// Returning to the original can't be undone, since the undo and redo copies are freed with it.
void ViewSession::Original() {
    if (m_original.Empty())
        return;
    SetShown(m_original);
    ClearUndo();
}

bool ViewSession::Describe(FileInformation& out) {
    CountPages();
    if (!HasImage())
        return false;
    out.fileName = m_shownPath.filename().string();
    // A slide is always shown from its first page, so its information comes from page 1.
    const int page = m_slideTotal > 0 ? 1 : m_currentPage;
    raster::ViewerFileInfo info;
    // If the file can't be asked again, the information remembered from loading is used instead.
    if (m_file.Info(page, info) != raster::kOk)
        info = m_info;
    out.image = viewer::DescribeImage(info, m_shown, page, info.pages);
    out.image.format = std::string(FormatName(info.format));
    // For a file of one page the position is that within the slide list, or 1 of 1 without slides.
    if (info.pages < 2) {
        out.position = m_slideIndex + 1;
        out.positionOf = m_slideCount;
    } else {
        out.position = m_currentPage;
        out.positionOf = info.pages;
    }
    return true;
}

int ViewSession::SaveSingle(const std::filesystem::path& target, raster::FileFormat format, int tiffCode) {
    CountPages();
    if (!HasImage())
        return raster::kBadArgument;
    std::error_code ec;
    // An existing file is never overwritten here; SaveAllPages, by contrast, replaces its target.
    if (std::filesystem::exists(target, ec)) {
        Message(kFileExistsMessage);
        return raster::kBadArgument;
    }
    const int status = raster::SaveViewerImage(target, m_shown, format, tiffCode, false);
    if (status != raster::kOk) {
        Message(kFormatNotSupportedMessage);
        return status;
    }
    // The saved file is what the window shows from now on.
    raster::ViewerDocument saved;
    raster::Image image;
    // The image is read back from disk, so the view shows what the chosen compression made of it.
    // If that fails the old view stays, and the save still counts as done.
    if (saved.Open(target) == raster::kOk && saved.LoadPage(0, image) == raster::kOk) {
        m_file.OnOpenDocument(target);
        m_shownPath = target;
        m_file.Info(1, m_info);
        SetShown(std::move(image));
    }
    return raster::kOk;
}

// Pages are written to a temporary file that takes the target's name only once all of them are in.
// Reading can therefore go on from the target itself when it is the open file, and a failure
// leaves it untouched.
int ViewSession::SaveAllPages(const std::filesystem::path& target, int tiffCode) {
    CountPages();
    const std::filesystem::path temporary = HiddenTemporaryBeside(target);
    if (temporary.empty()) {
        Message(kFormatNotSupportedMessage);
        return raster::kOpenFailed;
    }
    std::error_code ec;
    int status = raster::kOk;
    for (int page = 1; page <= m_pageCount && status == raster::kOk; ++page) {
        raster::Image image;
        status = m_file.LoadPage(page, image);
        if (status != raster::kOk) {
            Message(kProblemMessage);
            break;
        }
        // All pages go into the same file, so the last argument is false for the page that starts
        // it and true for those that follow.
        status = raster::SaveViewerImage(temporary, image, raster::FileFormat::Tiff, tiffCode, page > 1);
        if (status != raster::kOk)
            Message(kFormatNotSupportedMessage);
    }
    if (status == raster::kOk) {
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
            Message(kFormatNotSupportedMessage);
            status = raster::kWriteFailed;
        }
    }
    // After a failed rename the temporary file is still there as well, so every failure ends with
    // its removal.
    if (status != raster::kOk)
        std::filesystem::remove(temporary, ec);
    // Page 1 of the file that was open before (it may be the one just replaced).
    const std::filesystem::path shown = m_shownPath;
    raster::Image image;
    // The document is reopened after failures too. The page state and copies change only if page 1
    // loads; otherwise the old image stays on screen.
    if (m_file.OnOpenDocument(shown) && m_file.Info(1, m_info) == raster::kOk &&
        m_file.LoadPage(1, image) == raster::kOk) {
        m_pageCount = m_info.pages;
        m_multiPage = m_pageCount > 1;
        m_currentPage = 1;
        SetShown(std::move(image));
        ClearUndo();
        m_original = m_shown;
    }
    m_status = Format("Page %d of %d ", m_currentPage, m_pageCount);
    return status;
}

// The choices depend on depth: the CCITT schemes encode only black and white, so they are offered
// at 1 bit per pixel, and JPEG takes their place at other depths.
std::vector<SaveEntry> SaveEntries(bool tiffTarget, int bitsPerPixel) {
    using raster::FileFormat;
    if (!tiffTarget)
        return {{"JPEG (*.jpg)", FileFormat::Jpeg, 0}, {"BMP (*.bmp)", FileFormat::Bmp, 0}};
    if (bitsPerPixel == 1)
        return {{"TIFF, No compression", FileFormat::Tiff, raster::kTiffNone},
                {"TIFF, PackBits compression", FileFormat::Tiff, raster::kTiffPackBits},
                {"TIFF, CCITT modified Huffman", FileFormat::Tiff, raster::kTiffCcittMh},
                {"TIFF, CCITT group 3", FileFormat::Tiff, raster::kTiffG3},
                {"TIFF, CCITT group 4", FileFormat::Tiff, raster::kTiffG4}};
    return {{"TIFF, No compression", FileFormat::Tiff, raster::kTiffNone},
            {"TIFF, PackBits compression", FileFormat::Tiff, raster::kTiffPackBits},
            {"TIFF, JPEG compression", FileFormat::Tiff, raster::kTiffJpeg}};
}

// The text is searched for anywhere in the path, so .tiff matches as well as .tif.
bool IsTiffSavePath(const std::filesystem::path& path) {
    const std::string text = path.string();
    return text.find(".tif") != std::string::npos || text.find(".TIF") != std::string::npos ||
           text.find(".Tif") != std::string::npos;
}

// Returns an index into the list SaveEntries(true, bitsPerPixel) gives, so the two have to agree.
// Group 4 at 1 bit gives 4; at 8 bits that list has no such entry and the result is 0, no
// compression.
int PreselectedEntry(int bitsPerPixel, int formatCode) {
    namespace fc = raster::formatcode;
    int code = -1;
    switch (formatCode) {
    case fc::kTiffNoneRgb:
    case fc::kTiffNoneCmyk:
    case fc::kTiffNoneYcbcr:
        code = raster::kTiffNone;
        break;
    case fc::kTiffPackBitsRgb:
    case fc::kTiffPackBitsCmyk:
    case fc::kTiffPackBitsYcbcr:
        code = raster::kTiffPackBits;
        break;
    case fc::kTiffCcitt:
    case fc::kTiffG3OneD:
        code = raster::kTiffCcittMh;
        break;
    case fc::kTiffG3TwoD:
        code = raster::kTiffG3;
        break;
    case fc::kTiffG4:
        code = raster::kTiffG4;
        break;
    case 11:
    case fc::kTiffJpeg411:
    case fc::kTiffJpeg422:
        code = raster::kTiffJpeg;
        break;
    default:
        return 0;
    }
    const std::vector<SaveEntry> entries = SaveEntries(true, bitsPerPixel);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].tiffCode == code)
            return static_cast<int>(i);
    return 0;
}

std::string_view FormatName(int code) {
    // This program names group 4 pages its own way; every other name is the viewers' shared one.
    if (code == raster::formatcode::kTiffG4)
        return "TIFF, compressed using CCITT, group 4.";
    return viewer::FormatName(code);
}

// Styles 4 and 5 share one mode, and numbers outside 1 to 5 fall back to normal size.
viewer::ZoomMode ZoomForStyle(int style) {
    switch (style) {
    case 1:
        return viewer::kZoomFit;
    case 2:
        return viewer::kZoomStretch;
    case 3:
        return viewer::kZoomFitHeight;
    case 4:
    case 5:
        return viewer::kZoomFitWidth;
    default:
        return viewer::kZoomNormal;
    }
}

} // namespace lentara
