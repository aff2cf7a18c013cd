// The test print queue of the private scheduler tools/start-print-queue starts (tools/run-tests
// does so and passes it on through CUPS_SERVER and SUITE_PRINT_QUEUE_DIR), and reading back what
// it printed.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The queue's backend keeps each job as <QueueFolder()>/<kTestQueue>-<id>.pdf.
inline constexpr const char* kTestQueue = "SuiteTestPdf";

// The folder of SUITE_PRINT_QUEUE_DIR; empty when it is not set.
std::filesystem::path QueueFolder();

// True when this run has the private scheduler with the test queue. Tests that print skip
// otherwise, so they never send anything to the machine's own printers.
bool TestQueueRunning();

// Where the test queue keeps job `id`; the file may not exist (yet).
std::filesystem::path QueuedPdf(int id);

// Waits up to ten seconds for job `id` of `printer` to complete; false when it does not.
bool WaitForCompletedJob(const std::string& printer, int id);

// The id of the completed job of the test queue with this title; 0 when none comes within ten seconds.
int CompletedJobTitled(const std::string& title);

// Jobs of the test queue with this title, in any state (0 when none).
int JobsTitled(const std::string& title);

// The "copies" the print system holds for job `id` of the test queue; 0 when it has none.
int JobCopies(int id);

// The rows of page `page` (1-based) of the PDF, rendered grey at `dpi`, where the first and the
// last pixel darker than mid-grey are; {-1, -1} when the page has none or cannot be rendered.
std::pair<int, int> DarkRows(const std::filesystem::path& pdf, int page, int dpi);

// The page count pdfinfo reports; -1 when it reports none.
int PdfPageCount(const std::filesystem::path& pdf);

struct ListedImage {
    int page, width, height, xppi, yppi;
};

// Images as pdfimages lists them: page, pixel size and resolution on the page. Empty when none.
std::vector<ListedImage> PdfImages(const std::filesystem::path& pdf);

} // namespace testsupport
