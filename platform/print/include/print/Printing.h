// Printing over CUPS: printers by name, and print jobs whose pages are drawn into a PDF document
// (cairo) that is handed to the printer's queue as one job when the document ends.
#pragma once

#include "raster/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

// Statuses: 0 success, negative an error.
enum Status : int {
    kOk = 0,
    kNoPrinter = -1,    // no such printer, or no default printer
    kBadState = -2,     // a call out of order: a page outside a document, a second start
    kRenderFailed = -3, // the PDF could not be written (temporary file, cairo)
    kSendFailed = -4,   // the server refused the job or the connection failed
    kBadImage = -5,     // an empty image, a depth the model does not hold, an area outside it
    kBadBox = -6,       // a box without width or height
};

// Short English text for a status.
const char* StatusText(int status);

// Names of the server's printers (queues), in the server's order; empty when none or when no
// server answers.
std::vector<std::string> PrinterNames();
// The default printer's name; empty when there is none.
std::string DefaultPrinterName();
// The name as the server spells it of the first printer whose name equals `name` ignoring case.
std::optional<std::string> FindPrinter(std::string_view name);

struct PaperSize {
    double width = 8.5, height = 11; // inches
};
// The printer's default paper, or nothing when the server does not tell.
std::optional<PaperSize> DefaultPaper(const std::string& printer);

// What a printer reports of its default sheet: the paper, the edges it cannot reach (inches, 0
// when the server does not tell) and its resolution in dots per inch (300 when it does not tell).
struct PrinterMetrics {
    PaperSize paper;
    double left = 0, top = 0, right = 0, bottom = 0;
    int dpiX = 300, dpiY = 300;
};
// The printer's metrics; nothing when there is no such printer. Letter when no paper is reported.
std::optional<PrinterMetrics> GetPrinterMetrics(const std::string& printer);

// Text is drawn in a sans-serif face at a size in points. Widths and heights in thousandths of an
// inch; an empty text is 0 wide.
int TextWidth(std::string_view text, double points);
// The height of a line of text: ascent plus descent.
int TextHeight(double points);

struct JobOption {
    std::string name, value;
};

// A box on the page in thousandths of an inch from its top left corner; right and bottom are edges.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// A PDF document drawn page by page at a path.
class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Opens the document; nothing is written until the first page ends.
    int Open(const std::string& path);
    int StartPage(const PaperSize& paper);
    // Draws the area of the image (1, 8 or 24 bits) scaled into the box, pixel for pixel without
    // smoothing.
    int DrawImage(const raster::Image& image, const raster::Area& area, const Box& box);
    // Draws a line of text (UTF-8; invalid bytes are taken as Windows-1252) whose top left corner
    // is at (left, top), thousandths of an inch; real text that can be found and copied.
    int DrawText(std::string_view text, int left, int top, double points);
    int EndPage();
    // Finishes the file. A document closed without a page holds one empty page.
    int Close();
    bool IsOpen() const;
    bool InPage() const;
    int Pages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Sends a finished PDF file to the printer as one job. Returns kOk and the job's id, or a
// negative status (the job, when it was created, is cancelled).
int SendPdf(const std::string& printer, const std::string& title, const std::vector<JobOption>& options,
            const std::string& pdfPath, int* jobId);

// A print job: Start, then pages (each with its own paper, so pages can turn), then End to send
// it or Cancel to drop it; the number of copies is the job option "copies". Destroying a job that
// was started and not ended cancels it, so nothing half-made reaches the printer and no temporary
// file stays behind.
class PrintJob {
public:
    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    int Start(const std::string& printer, const std::string& title, std::vector<JobOption> options);
    bool Started() const;
    int StartPage(const PaperSize& paper);
    int DrawImage(const raster::Image& image, const raster::Area& area, const Box& box);
    int DrawText(std::string_view text, int left, int top, double points);
    int EndPage();
    // Ends an open page, finishes the document and sends it. kOk and the job id, or a status; the
    // job is over either way.
    int End(int* jobId = nullptr);
    void Cancel();
    int Pages() const;

private:
    std::string m_printer, m_title, m_path;
    std::vector<JobOption> m_options;
    PdfDocument m_document;
    bool m_started = false;
};

} // namespace print
