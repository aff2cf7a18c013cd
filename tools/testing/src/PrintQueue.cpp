/*
 * Checks printing from both ends: it asks a CUPS server about jobs on a test queue, and it
 * examines PDFs with command line tools. Completed jobs are polled for because printing runs
 * outside the calling process, whereas the job count and the copies query ask once. The PDF
 * functions parse the text or pixels that RunCommand returns, so a tool that fails shows up as
 * missing output and gives a -1 or an empty list.
 */
#include "testing/PrintQueue.h"

#include "testing/RunCommand.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

// An empty path means that no queue folder is configured.
fs::path QueueFolder() {
    const char* dir = std::getenv("SUITE_PRINT_QUEUE_DIR");
    return dir ? fs::path(dir) : fs::path();
}

// Requires both environment variables and a server that knows the queue.
bool TestQueueRunning() {
    if (QueueFolder().empty() || !std::getenv("CUPS_SERVER"))
        return false;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, kTestQueue, nullptr);
    if (!dest)
        return false;
    cupsFreeDests(1, dest);
    return true;
}

fs::path QueuedPdf(int id) {
    return QueueFolder() / (std::string(kTestQueue) + "-" + std::to_string(id) + ".pdf");
}

// Makes up to 100 attempts with 100 ms between them, so it gives up after about ten seconds plus
// the time of the queries.
bool WaitForCompletedJob(const std::string& printer, int id) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        cups_job_t* jobs = nullptr;
        // The 0 asks for jobs of all users. A failed query returns -1, which skips the loop below
        // and leads to another attempt.
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
        bool done = false;
        // CUPS also lists canceled and aborted jobs as completed, so the state is checked as well.
        for (int i = 0; i < n; ++i)
            done = done || (jobs[i].id == id && jobs[i].state == IPP_JSTATE_COMPLETED);
        cupsFreeJobs(n, jobs);
        if (done)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Returns the id of the last match in the server's list, or 0 when the attempts run out; 0 can
// mean "none" because CUPS job ids start at 1.
int CompletedJobTitled(const std::string& title) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        cups_job_t* jobs = nullptr;
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kTestQueue, 0, CUPS_WHICHJOBS_COMPLETED);
        int id = 0;
        for (int i = 0; i < n; ++i)
            if (jobs[i].title && title == jobs[i].title && jobs[i].state == IPP_JSTATE_COMPLETED)
                id = jobs[i].id;
        cupsFreeJobs(n, jobs);
        if (id)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// Counts jobs in any state at this moment, without waiting.
int JobsTitled(const std::string& title) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kTestQueue, 0, CUPS_WHICHJOBS_ALL);
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += jobs[i].title && title == jobs[i].title;
    cupsFreeJobs(n, jobs);
    return count;
}

int JobCopies(int id) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "copies");
    // cupsDoRequest frees the request, so only the response is deleted here. Without a response or
    // the attribute, the result stays 0.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    int copies = 0;
    if (response) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "copies", IPP_TAG_INTEGER))
            copies = ippGetInteger(a, 0);
        ippDelete(response);
    }
    return copies;
}

// Rows count from 0 at the top: if the only dark pixels are in rows 3 and 7, the result is {3, 7}.
// A blank page and unusable output both give {-1, -1}.
std::pair<int, int> DarkRows(const fs::path& pdf, int page, int dpi) {
    const std::string p = std::to_string(page);
    const std::string pgm = RunCommand("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + p + " -l " + p +
                                       " '" + pdf.string() + "' 2>/dev/null");
    // "P5\n<width> <height>\n255\n" then one byte per pixel.
    std::istringstream in(pgm);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P5" || width <= 0 || height <= 0)
        return {-1, -1};
    // Exactly one byte separates the header from the pixels. Skipping whitespace in general could
    // swallow pixels whose values look like it.
    in.get();
    // For a 4 by 2 image the header "P5\n4 2\n255\n" takes 11 bytes, so at least 19 are needed.
    const auto start = static_cast<std::size_t>(in.tellg());
    if (pgm.size() < start + static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {-1, -1};
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y) {
        const char* row = pgm.data() + start + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // One dark pixel settles a row. The cast keeps values from 128 up from turning negative
        // where char is signed.
        for (int x = 0; x < width; ++x)
            if (static_cast<unsigned char>(row[x]) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    }
    return {first, last};
}

// stoi skips the padding after the label, so "Pages:   3" gives 3.
int PdfPageCount(const fs::path& pdf) {
    std::istringstream in(RunCommand("pdfinfo '" + pdf.string() + "' 2>/dev/null"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Pages:", 0) == 0)
            return std::stoi(line.substr(6));
    return -1;
}

std::vector<ListedImage> PdfImages(const fs::path& pdf) {
    std::istringstream in(RunCommand("pdfimages -list '" + pdf.string() + "' 2>/dev/null"));
    std::vector<ListedImage> images;
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (++row <= 2)
            continue; // heading and rule
        std::istringstream f(line);
        ListedImage im{};
        std::string type, color, comp, bpc, enc, interp, object, id;
        // The variable id is read twice, first for the second column and then for the one after
        // object; neither value is kept.
        f >> im.page >> id >> type >> im.width >> im.height >> color >> comp >> bpc >> enc >> interp >>
            object >> id >> im.xppi >> im.yppi;
        // A line that is too short or has text in a number column fails the stream and is left
        // out.
        if (f)
            images.push_back(im);
    }
    return images;
}

} // namespace testsupport
