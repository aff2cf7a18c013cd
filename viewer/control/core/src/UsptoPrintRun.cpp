/*
 * Works out which pages of a USPTO document a print run covers, fetches pages as decoded images,
 * and hands them in order to the printer and, if one is given, to a saver. PlanUsptoRun turns the
 * user's choice into a first and last page, and PrintUsptoPages walks that range through a page
 * source. The walk ends at the first page that cannot be had or printed, and the result keeps a
 * stop apart from a failure.
 */
#include "viewercontrol/UsptoPrintRun.h"

#include "raster/ViewerFile.h"

#include <algorithm>

namespace viewer {

PrintRunPlan PlanUsptoRun(PrintRange range, int from, int to, int currentPage, int pageCount,
                          int sectionFirst, int sectionLast) {
    PrintRunPlan plan;
    // At least 1, because std::clamp needs its lower bound to be no greater than its upper one.
    const int count = std::max(pageCount, 1);
    switch (range) {
    case PrintRange::CurrentPage:
        plan.first = plan.last = std::clamp(currentPage, 1, count);
        plan.currentPageMode = true;
        plan.total = 1;
        return plan;
    case PrintRange::Sections:
        from = sectionFirst;
        to = sectionLast;
        // Section bounds are refused, not trimmed: a first page of 0 makes the plan invalid.
        if (from < 1 || from > to || to > count) {
            plan.valid = false;
            return plan;
        }
        break;
    case PrintRange::Pages:
        // Typed bounds are forgiven where they overlap the document: with 12 pages, 99 to 10
        // becomes 10 to 12, a total of 3, while 13 to 20 is refused.
        if (from > to)
            std::swap(from, to);
        if (to < 1 || from > count) {
            plan.valid = false;
            return plan;
        }
        from = std::max(from, 1);
        to = std::min(to, count);
        break;
    case PrintRange::All:
    default:
        from = 1;
        to = count;
        break;
    }
    plan.first = from;
    plan.last = to;
    plan.total = to - from + 1;
    return plan;
}

std::string SectionPrintTitle(int section) {
    const std::string_view title = SectionTitle(section);
    return title.empty() ? std::string() : "SECTION---->" + std::string(title);
}

PageArrival FetchUsptoPage(CTiffDataPath& data, const UsptoDocument& doc, int page, raster::Image& image) {
    image.Free();
    // A page still arriving for the view is let finish first: one transfer runs at a time.
    if (data.Running() && !data.WaitForTransfer())
        return PageArrival::Aborted;
    if (!data.Open(BuildPageUrl(doc, page)))
        return PageArrival::NotImage;
    if (!data.WaitForTransfer())
        return PageArrival::Aborted;
    // Only a whole body that is no HTML page counts; the data path has reported anything else.
    if (!data.CacheNameKnown() || data.MimeType().find("text/html") != std::string::npos)
        return PageArrival::NotImage;
    raster::ViewerDocument file;
    if (file.Open(data.CacheFile()) != raster::kOk || file.LoadPage(0, image) != raster::kOk) {
        image.Free();
        return PageArrival::NotImage;
    }
    return PageArrival::Image;
}

UsptoPrintResult PrintUsptoPages(const PrintRunPlan& plan, int currentPage, const raster::Image& shown,
                                 SavePageSource& source, PrintPageSink& sink, PrintedPageSaver* saver) {
    UsptoPrintResult result;
    if (!plan.valid)
        return result;
    raster::Image fetched;
    for (int page = plan.first; page <= plan.last; ++page) {
        const raster::Image* image = &shown;
        if (page != currentPage) {
            const PageArrival arrival = source.FetchPage(page, fetched);
            // A stop counts here only if the image arrived; a failed fetch is reported as the
            // failed page even when the user has also pressed stop.
            if (arrival == PageArrival::Aborted || (arrival == PageArrival::Image && sink.Stopped())) {
                result.stopped = true;
                break;
            }
            if (arrival != PageArrival::Image) {
                // Nothing of another page goes out under this number, on paper or on disk.
                result.failedPage = page;
                break;
            }
            image = &fetched;
        }
        if (saver && !saver->Finished())
            saver->SavePrintedPage(page, image);
        if (!sink.PrintPage(page, *image)) {
            result.failedPage = page;
            break;
        }
        ++result.printed;
        source.PageDone(page);
        // A stop after the last page changes nothing, so that run still counts as finished.
        if (page < plan.last && sink.Stopped()) {
            result.stopped = true;
            break;
        }
    }
    const bool ended = result.failedPage != 0 || result.stopped;
    // The saver is told the last page that was printed: starting at 3 with 2 printed gives 4, and
    // with none printed it gets 3.
    if (saver && ended && !saver->Finished())
        saver->Abort(result.printed > 0 ? plan.first + result.printed - 1 : plan.first);
    return result;
}

} // namespace viewer
