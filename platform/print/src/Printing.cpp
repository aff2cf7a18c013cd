/*
 * Printers are looked up through the CUPS library, and pages are drawn with cairo into a PDF that
 * goes to a queue as one job. A print job owns a document and a temporary file: starting creates
 * the file, the page and draw calls pass through to the document, and ending closes the PDF,
 * streams it to the server and deletes the file. Drawing needs an open page, and a page needs an
 * open document, so calls out of order return a status and change nothing. Measuring and drawing
 * text share one font setup and one UTF-8 conversion, so measured widths fit what is drawn.
 * Callers give positions in thousandths of an inch, cairo works in points (72 to the inch), and
 * CUPS reports sizes in hundredths of a millimetre.
 */
#include "print/Printing.h"

#include "ascii/Ascii.h"
#include "raster/BitRows.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace print {

const char* StatusText(int status) {
    switch (status) {
    case kOk:
        return "success";
    case kNoPrinter:
        return "no such printer";
    case kBadState:
        return "print call out of order";
    case kRenderFailed:
        return "the print document could not be written";
    case kSendFailed:
        return "the print server refused the job";
    case kBadImage:
        return "the image cannot be printed";
    case kBadBox:
        return "empty print box";
    default:
        return "unknown print status";
    }
}

namespace {

// Owns the destination list for one query. Pointers into it, such as a name, die with this object,
// so callers copy them into strings before it goes out of scope.
struct Dests {
    cups_dest_t* dests = nullptr;
    int count = 0;
    Dests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~Dests() { cupsFreeDests(count, dests); }
};

} // namespace

std::vector<std::string> PrinterNames() {
    Dests d;
    std::vector<std::string> names;
    // CUPS lists saved instances of a queue as further entries under the same name. Taking just
    // the entries without an instance keeps a queue from appearing twice.
    for (int i = 0; i < d.count; ++i)
        if (!d.dests[i].instance)
            names.emplace_back(d.dests[i].name);
    return names;
}

std::string DefaultPrinterName() {
    Dests d;
    for (int i = 0; i < d.count; ++i)
        if (d.dests[i].is_default)
            return d.dests[i].name;
    return {};
}

// Asks the server anew on each call through PrinterNames, so the result follows queues that come
// and go. The first match in the server's order wins.
std::optional<std::string> FindPrinter(std::string_view name) {
    for (const std::string& n : PrinterNames())
        if (ascii::EqualNoCase(n, name))
            return n;
    return std::nullopt;
}

// The named destination and its details are two allocations with their own free calls, and both
// are released whether or not a size was found. A width of 21590 gives 21590 / 2540 = 8.5 inches.
std::optional<PaperSize> DefaultPaper(const std::string& printer) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest)
        return std::nullopt;
    std::optional<PaperSize> paper;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t size{};
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 &&
            size.length > 0)
            paper = PaperSize{size.width / 2540.0, size.length / 2540.0}; // hundredths of a millimetre
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return paper;
}

namespace {

// Checks that each lead byte is followed by the number of continuation bytes it announces. In the
// bytes 47 72 F6 DF 65 20 33, F6 announces three more, but DF does not start with the bits 10, so
// the text is refused.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of bytes that must follow: 0 for ASCII, 1 to 3 for the lead patterns
        // 110, 1110 and 11110, and -1 for a byte that cannot start a character.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past the view.
        if (n < 0 || i + static_cast<std::size_t>(n) >= s.size())
            return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) >> 6) != 2)
                return false;
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

// Cairo takes UTF-8; text that is not is read as Latin-1, its nearest single-byte reading.
std::string AsUtf8(std::string_view s) {
    if (ValidUtf8(s))
        return std::string(s);
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // A Latin-1 byte is its own code point, so it becomes two bytes. F6 gives C0 | 3 = C3
            // and 80 | 36 = B6.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// TextWidth, TextHeight and DrawText all set their font here; a change made in just one of them
// would make measured text differ from drawn text.
void SelectFont(cairo_t* cr, double points) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, points);
}

// A scratch context for measuring, in points.
struct Measurer {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~Measurer() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// Rounds to the nearest unit: 72 points give 1000, and 10 points give 138.9, so 139.
int PointsToThousandths(double points) {
    return static_cast<int>(std::lround(points * 1000.0 / 72.0));
}

} // namespace

int TextWidth(std::string_view text, double points) {
    // Written as a negated comparison so that a size that is not a number is refused along with
    // zero and negative ones.
    if (text.empty() || !(points > 0))
        return 0;
    Measurer m;
    SelectFont(m.cr, points);
    cairo_text_extents_t e{};
    const std::string utf8 = AsUtf8(text);
    cairo_text_extents(m.cr, utf8.c_str(), &e);
    // The advance is how far the pen moves, so blanks at either end count. The width of the ink
    // alone would leave them out.
    return PointsToThousandths(e.x_advance);
}

int TextHeight(double points) {
    if (!(points > 0))
        return 0;
    Measurer m;
    SelectFont(m.cr, points);
    cairo_font_extents_t e{};
    cairo_font_extents(m.cr, &e);
    return PointsToThousandths(e.ascent + e.descent);
}

// Starts from the defaults in PrinterMetrics and replaces just what the server reports with usable
// values, so missing details still give a complete answer. Nothing is returned when the
// destination itself is not found.
std::optional<PrinterMetrics> GetPrinterMetrics(const std::string& printer) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest)
        return std::nullopt;
    PrinterMetrics m;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t size{};
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 &&
            size.length > 0) {
            // Hundredths of a millimetre.
            m.paper = PaperSize{size.width / 2540.0, size.length / 2540.0};
            // An edge of half the sheet or more is taken as not reported and becomes 0, so that
            // opposite edges cannot meet and leave no printable area. An edge of 635 gives 0.25
            // inch.
            auto edge = [](int v, double limit) {
                return v > 0 && v / 2540.0 < limit / 2 ? v / 2540.0 : 0.0;
            };
            m.left = edge(size.left, m.paper.width);
            m.right = edge(size.right, m.paper.width);
            m.top = edge(size.top, m.paper.height);
            m.bottom = edge(size.bottom, m.paper.height);
        }
        if (ipp_attribute_t* res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            const int x = ippGetResolution(res, 0, &y, &units);
            // Resolutions may come per centimetre: 118 x 2.54 = 299.72, which rounds to 300 dots
            // per inch. Values that are not positive or exceed 10000 per inch leave the default
            // 300 in both directions.
            const double scale = units == IPP_RES_PER_CM ? 2.54 : 1.0;
            if (x > 0 && y > 0 && x * scale <= 10000 && y * scale <= 10000) {
                m.dpiX = static_cast<int>(std::lround(x * scale));
                m.dpiY = static_cast<int>(std::lround(y * scale));
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return m;
}

// The surface is non-null exactly while a document is open, which is what IsOpen tests. The page
// count is not cleared by Destroy, so Pages still answers after Close; the next Open resets it.
struct PdfDocument::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    bool inPage = false;
    int pages = 0;
    ~Impl() { Destroy(); }
    // Safe to repeat, since the pointers are nulled: Close calls it, and the destructor calls it
    // again.
    void Destroy() {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
        cr = nullptr;
        surface = nullptr;
        inPage = false;
    }
};

PdfDocument::PdfDocument() : m_impl(std::make_unique<Impl>()) {}
PdfDocument::~PdfDocument() = default;

bool PdfDocument::IsOpen() const {
    return m_impl->surface != nullptr;
}
bool PdfDocument::InPage() const {
    return m_impl->inPage;
}
int PdfDocument::Pages() const {
    return m_impl->pages;
}

int PdfDocument::Open(const std::string& path) {
    if (IsOpen())
        return kBadState;
    m_impl->pages = 0;
    // 612 x 792 points is 8.5 x 11 inches, a size to begin with; StartPage sets the real one for
    // each page.
    m_impl->surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
    // Cairo returns an error object rather than null on failure, so the status has to be asked.
    // Destroy then makes the document closed again, and Open can be retried.
    if (cairo_surface_status(m_impl->surface) != CAIRO_STATUS_SUCCESS) {
        m_impl->Destroy();
        return kRenderFailed;
    }
    m_impl->cr = cairo_create(m_impl->surface);
    if (cairo_status(m_impl->cr) != CAIRO_STATUS_SUCCESS) {
        m_impl->Destroy();
        return kRenderFailed;
    }
    return kOk;
}

int PdfDocument::StartPage(const PaperSize& paper) {
    if (!IsOpen() || m_impl->inPage)
        return kBadState;
    if (!(paper.width > 0) || !(paper.height > 0))
        return kBadBox;
    // Cairo accepts a new page size only before anything is drawn on the page, so it is set here
    // and not later.
    cairo_pdf_surface_set_size(m_impl->surface, paper.width * 72, paper.height * 72);
    m_impl->inPage = true;
    return kOk;
}

// The area's right and bottom are the last pixels inside it, while the box's right and bottom are
// edges. Hence an area may have right equal to left, but a box of that kind is empty. The pixels
// are copied into a temporary cairo surface, which is then painted through a scale that fits it to
// the box.
int PdfDocument::DrawImage(const raster::Image& image, const raster::Area& area, const Box& box) {
    if (!m_impl->inPage)
        return kBadState;
    if (image.Empty() || (image.Bits() != 1 && image.Bits() != 8 && image.Bits() != 24) || area.Empty() ||
        area.left < 0 || area.top < 0 || area.right >= image.Width() || area.bottom >= image.Height())
        return kBadImage;
    if (box.right <= box.left || box.bottom <= box.top)
        return kBadBox;
    const int w = area.Width(), h = area.Height();
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pixels);
        return kRenderFailed;
    }
    // Writing straight into a surface's memory has to stand between a flush and a mark-dirty call,
    // or cairo may work from stale contents.
    cairo_surface_flush(pixels);
    unsigned char* data = cairo_image_surface_get_data(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    if (image.Bits() == 1) {
        // A page is mostly 1-bit and millions of pixels: each row is expanded a byte a pixel from
        // the area's first byte on (`skip` pixels before the area), then widened to black or white.
        const std::size_t skip = static_cast<std::size_t>(area.left & 7);
        const std::size_t count = static_cast<std::size_t>(w);
        std::vector<std::uint8_t> level(skip + count);
        for (int y = 0; y < h; ++y) {
            // With area.left = 9 reading starts at byte 1 with skip = 1, so the first expanded
            // value belongs to pixel 8 and is passed over.
            raster::ExpandBits(level.data(), image.Row(area.top + y) + (area.left >> 3), skip + count, 0, 1);
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            const std::uint8_t* v = level.data() + skip;
            // A level of 0 stays black and a level of 1 becomes 0xFFFFFF, white, without a branch
            // for each pixel.
            for (std::size_t x = 0; x < count; ++x)
                row[x] = v[x] * std::uint32_t{0xFFFFFF};
        }
    } else {
        for (int y = 0; y < h; ++y) {
            // Rows are found by the stride, counted in bytes, because cairo may pad them. Each
            // pixel is one 32-bit word with red in bits 16 to 23 and blue lowest.
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = image.Get(area.left + x, area.top + y);
                std::uint32_t rgb = 0;
                if (image.Bits() == 8) {
                    const raster::Rgb& c = image.Palette()[v & 0xFF];
                    rgb = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
                } else {
                    rgb = v & 0xFFFFFF;
                }
                row[x] = rgb;
            }
        }
    }
    cairo_surface_mark_dirty(pixels);

    cairo_t* cr = m_impl->cr;
    // Saving and restoring keeps this image's origin and scale from applying to whatever is drawn
    // next on the page.
    cairo_save(cr);
    // Thousandths of an inch to points.
    const double left = box.left * 0.072, top = box.top * 0.072;
    const double width = (box.right - box.left) * 0.072, height = (box.bottom - box.top) * 0.072;
    cairo_translate(cr, left, top);
    // After the scale one unit is one image pixel. For 200 pixels in a box 2000 wide, 144 points /
    // 200 gives 0.72 points a pixel.
    cairo_scale(cr, width / w, height / h);
    cairo_set_source_surface(cr, pixels, 0, 0);
    // The filter belongs to the pattern made by the line above, so it has to be set after the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(pixels);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? kOk : kRenderFailed;
}

int PdfDocument::DrawText(std::string_view text, int left, int top, double points) {
    if (!m_impl->inPage)
        return kBadState;
    // Tested before the size, so an empty text succeeds at any size as long as a page is open.
    if (text.empty())
        return kOk;
    if (!(points > 0) || points > 1000)
        return kBadBox;
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    SelectFont(cr, points);
    cairo_font_extents_t fe{};
    cairo_font_extents(cr, &fe);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Cairo places text by its baseline. Adding the ascent moves the baseline down so that the top
    // of the line lies at `top`.
    cairo_move_to(cr, left * 0.072, top * 0.072 + fe.ascent);
    const std::string utf8 = AsUtf8(text);
    cairo_show_text(cr, utf8.c_str());
    cairo_restore(cr);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? kOk : kRenderFailed;
}

int PdfDocument::EndPage() {
    if (!m_impl->inPage)
        return kBadState;
    // Writes out the page and clears the drawing for the next one. The page is counted and closed
    // even when cairo then reports an error, so the caller can go on to Close.
    cairo_show_page(m_impl->cr);
    m_impl->inPage = false;
    ++m_impl->pages;
    return cairo_status(m_impl->cr) == CAIRO_STATUS_SUCCESS ? kOk : kRenderFailed;
}

int PdfDocument::Close() {
    if (!IsOpen())
        return kBadState;
    if (m_impl->inPage)
        EndPage();
    // Finishing writes the rest of the file, so write errors can show up here. The status is read
    // before Destroy releases the surface.
    cairo_surface_finish(m_impl->surface);
    int s = cairo_surface_status(m_impl->surface) == CAIRO_STATUS_SUCCESS ? kOk : kRenderFailed;
    m_impl->Destroy();
    return s;
}

// Creates the job, opens one document in it, streams the file and finishes. A failure after
// creation cancels the job, so the queue does not keep an incomplete one.
int SendPdf(const std::string& printer, const std::string& title, const std::vector<JobOption>& options,
            const std::string& pdfPath, int* jobId) {
    std::ifstream in(pdfPath, std::ios::binary);
    if (!in)
        return kRenderFailed;
    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    for (const JobOption& o : options)
        count = cupsAddOption(o.name.c_str(), o.value.c_str(), count, &cupsOptions);
    int id = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), count, cupsOptions);
    int status = kOk;
    if (id <= 0) {
        status = kSendFailed;
    } else if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) !=
               HTTP_STATUS_CONTINUE) {
        status = kSendFailed;
    } else {
        char buffer[65536];
        while (status == kOk && in) {
            // The last read is usually short and sets the stream's failure state, yet its bytes
            // still have to go out. A file of 100000 bytes is sent as 65536 and then 34464.
            in.read(buffer, sizeof buffer);
            std::streamsize n = in.gcount();
            if (n > 0 && cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, static_cast<std::size_t>(n)) !=
                             HTTP_STATUS_CONTINUE)
                status = kSendFailed;
        }
        // Called after a failed write too, since it ends the request on the shared connection; a
        // failure here also fails the job.
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) != IPP_STATUS_OK)
            status = kSendFailed;
    }
    cupsFreeOptions(count, cupsOptions);
    if (status != kOk && id > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), id, 0);
    if (jobId)
        *jobId = status == kOk ? id : 0;
    return status;
}

PrintJob::PrintJob() = default;
PrintJob::~PrintJob() {
    Cancel();
}

bool PrintJob::Started() const {
    return m_started;
}
int PrintJob::Pages() const {
    return m_document.Pages();
}

// The members are set only once the document is open, so a failed start leaves the job unstarted
// and able to try again. The server is not contacted here, so an unknown printer shows up at End.
int PrintJob::Start(const std::string& printer, const std::string& title, std::vector<JobOption> options) {
    if (m_started)
        return kBadState;
    if (printer.empty())
        return kNoPrinter;
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    std::string pattern = (dir / "print-job-XXXXXX.pdf").string();
    // The 4 is the length of ".pdf". The call replaces the X's in place and creates the file,
    // which reserves a unique name; cairo then opens it by path, so the descriptor is closed.
    int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return kRenderFailed;
    ::close(fd);
    if (int s = m_document.Open(pattern); s != kOk) {
        std::filesystem::remove(pattern, ec);
        return s;
    }
    m_path = pattern;
    m_printer = printer;
    m_title = title;
    m_options = std::move(options);
    m_started = true;
    return kOk;
}

int PrintJob::StartPage(const PaperSize& paper) {
    return m_started ? m_document.StartPage(paper) : kBadState;
}

int PrintJob::DrawImage(const raster::Image& image, const raster::Area& area, const Box& box) {
    return m_started ? m_document.DrawImage(image, area, box) : kBadState;
}

int PrintJob::DrawText(std::string_view text, int left, int top, double points) {
    return m_started ? m_document.DrawText(text, left, top, points) : kBadState;
}

int PrintJob::EndPage() {
    return m_started ? m_document.EndPage() : kBadState;
}

// A document that did not close properly is not sent. The file is removed and the job marked as
// over after success and failure alike, so sending again means starting and drawing again.
int PrintJob::End(int* jobId) {
    // Gives the caller 0 on the paths that return before SendPdf stores an id.
    if (jobId)
        *jobId = 0;
    if (!m_started)
        return kBadState;
    int s = m_document.Close();
    if (s == kOk)
        s = SendPdf(m_printer, m_title, m_options, m_path, jobId);
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
    m_started = false;
    return s;
}

void PrintJob::Cancel() {
    if (!m_started)
        return;
    // The document is closed before the file is removed, so that cairo is done with it and a later
    // Start finds no document open.
    m_document.Close();
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
    m_started = false;
}

} // namespace print
