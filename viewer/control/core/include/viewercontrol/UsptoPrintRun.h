// Printing a USPTO patent page by page: every page but the one on screen is fetched from the
// image server just before it prints, handed to print plus save first when that runs, and a page
// that does not arrive ends the run without printing anything in its place.
#pragma once

#include "raster/Image.h"
#include "viewercontrol/PrintRun.h"
#include "viewercontrol/SaveRun.h"
#include "viewercontrol/TiffDataPath.h"
#include "viewercontrol/UsptoAddress.h"

#include <string>

namespace viewer {

// A USPTO run: All prints pages 1 to the page count, Pages the range clamped to it (a reversed
// range put in order), Current Page the page on screen, Sections the section's first to last
// page (`sectionFirst` > `sectionLast`, or a section outside the patent, gives nothing to print).
PrintRunPlan PlanUsptoRun(PrintRange range, int from, int to, int currentPage, int pageCount,
                          int sectionFirst = 0, int sectionLast = 0);

// "SECTION---->Front Page", "SECTION---->Drawings", ... by section index (0 to 3); "" otherwise.
std::string SectionPrintTitle(int section);

// Fetches page `page` of `doc` over the data path and waits for it. Image: the page's first image
// is in `image`. NotImage: the transfer failed, was stopped or brought no image (the data path has
// reported why). Aborted: the host closed while waiting.
PageArrival FetchUsptoPage(CTiffDataPath& data, const UsptoDocument& doc, int page, raster::Image& image);

// What draws the pages of a run.
class PrintPageSink {
public:
    virtual ~PrintPageSink() = default;
    // Prints `image` as page `page`; false when it could not be printed (the run ends).
    virtual bool PrintPage(int page, const raster::Image& image) = 0;
    // Asked after every page: true when the user stopped the run.
    virtual bool Stopped() { return false; }
};

struct UsptoPrintResult {
    int printed = 0;      // pages printed
    int failedPage = 0;   // the page that did not arrive or could not be printed; 0 none
    bool stopped = false; // the user stopped the run (or the host closed)
};

// Prints the pages of `plan`: the page on screen (`currentPage`) from `shown`, every other page
// fetched from `source` just before it prints. With `saver` (print plus save) each page is handed
// to it before it prints; a run that ends early aborts the save, so no merged file replaces an
// earlier one. A page that does not arrive is neither printed nor saved and ends the run.
UsptoPrintResult PrintUsptoPages(const PrintRunPlan& plan, int currentPage, const raster::Image& shown,
                                 SavePageSource& source, PrintPageSink& sink, PrintedPageSaver* saver);

} // namespace viewer
