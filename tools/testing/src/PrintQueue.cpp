#include "testing/PrintQueue.h"

#include "testing/RunCommand.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

fs::path QueueFolder() {
    const char* dir = std::getenv("SUITE_PRINT_QUEUE_DIR");
    return dir ? fs::path(dir) : fs::path();
}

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

bool WaitForCompletedJob(const std::string& printer, int id) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        cups_job_t* jobs = nullptr;
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
        bool done = false;
        for (int i = 0; i < n; ++i)
            done = done || (jobs[i].id == id && jobs[i].state == IPP_JSTATE_COMPLETED);
        cupsFreeJobs(n, jobs);
        if (done)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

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
        f >> im.page >> id >> type >> im.width >> im.height >> color >> comp >> bpc >> enc >> interp >>
            object >> id >> im.xppi >> im.yppi;
        if (f)
            images.push_back(im);
    }
    return images;
}

} // namespace testsupport
