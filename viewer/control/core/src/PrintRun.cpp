/*
 * Works out which pages a local print run covers and builds the lines shown while it prints.
 * PlanLocalRun turns the chosen range into first, last and total, limited to the document's pages,
 * or marks the plan as not valid. The remaining functions format the numbers they are given and
 * keep no state, so they can be called in any order.
 */
#include "viewercontrol/PrintRun.h"

#include <algorithm>
#include <cstdio>

namespace viewer {

PrintRunPlan PlanLocalRun(PrintRange range, int from, int to, int currentPage, int pageCount) {
    PrintRunPlan plan;
    // At least 1 even for an empty document, since std::clamp needs its upper bound not to lie
    // below the lower one.
    const int count = std::max(pageCount, 1);
    switch (range) {
    case PrintRange::CurrentPage:
        plan.first = plan.last = std::clamp(currentPage, 1, count);
        plan.currentPageMode = true;
        plan.total = 1;
        return plan;
    case PrintRange::Pages: {
        // A range typed backwards is accepted. With 5 pages, 8 to 3 becomes 3 to 8, is cut to 3 to
        // 5 below, and gives a total of 3.
        if (from > to)
            std::swap(from, to);
        // Tested before the cut to the document, which would otherwise turn 8 to 9 of 5 pages into
        // first 8, last 5. The caller has to look at valid before using the numbers.
        if (to < 1 || from > count) {
            plan.valid = false;
            return plan;
        }
        plan.first = std::max(from, 1);
        plan.last = std::min(to, count);
        break;
    }
    case PrintRange::All:
    case PrintRange::Sections: // a local document has no sections: every page
    default:
        plan.first = 1;
        plan.last = count;
        break;
    }
    // The progress counts the document's pages, as the bar of a local run always did.
    plan.total = plan.last - plan.first + 1;
    return plan;
}

std::string PrintModeLine(bool printAndSave) {
    return printAndSave ? "PRINT and SAVE" : "PRINT ONLY";
}

// A local page shows its total, a single patent page just its number, and a patent page in a
// longer run its section title. The title goes through std::string, so the 96-byte buffer cannot
// cut it.
std::string PrintPageLine(bool usptoPage, bool currentPageMode, int page, int of,
                          const std::string& sectionTitle) {
    char text[96];
    if (!usptoPage)
        std::snprintf(text, sizeof text, "Page %d of %d", page, of);
    else if (currentPageMode)
        std::snprintf(text, sizeof text, "Page %d", page);
    else
        return "Page " + std::to_string(page) + "  " + sectionTitle;
    return text;
}

std::string PrintTotalLine(int total) {
    return "Total Pages: " + std::to_string(total);
}

std::string PrintPercentText(int counter, int total) {
    // Widened before the multiplication so that a large counter does not overflow int. The
    // division drops the fraction: 1 of 3 gives 33%. A total of 0 gives 0% instead of a division
    // by zero.
    const long long percent = total > 0 ? static_cast<long long>(counter) * 100 / total : 0;
    return std::to_string(percent) + "%";
}

std::string PrintingStatus(int page, int count) {
    return "Printing " + std::to_string(page) + " of " + std::to_string(count) + " ";
}

std::string PrintedPageStatus(int page, int count) {
    return "Page " + std::to_string(page) + " of " + std::to_string(count) + " ";
}

std::string PrintDoneStatus(bool printAndSave, int currentPage) {
    return "P-" + std::to_string(currentPage) + (printAndSave ? "-Print&Save Done " : "-Print Done ");
}

} // namespace viewer
