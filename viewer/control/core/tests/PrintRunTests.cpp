/*
 * Checks the planning of local print runs and the exact wording of the print dialog and status
 * lines. The plan cases run from one table, in which a refused range is judged by its valid flag
 * alone.
 */
#include "viewercontrol/PrintRun.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer;

TEST(PrintRun, LocalRangesAndTotals) {
    struct Case {
        const char* name;
        PrintRange range;
        int from, to, current, count;
        int first, last, total;
        bool currentMode, valid;
    } cases[] = {
        {"all", PrintRange::All, 0, 0, 2, 12, 1, 12, 12, false, true},
        {"pages", PrintRange::Pages, 4, 6, 2, 12, 4, 6, 3, false, true},
        {"reversed pages", PrintRange::Pages, 6, 4, 2, 12, 4, 6, 3, false, true},
        {"pages past the end", PrintRange::Pages, 10, 99, 2, 12, 10, 12, 3, false, true},
        {"pages outside", PrintRange::Pages, 13, 20, 2, 12, 1, 1, 1, false, false},
        {"current page", PrintRange::CurrentPage, 0, 0, 7, 12, 7, 7, 1, true, true},
        {"single page", PrintRange::All, 0, 0, 1, 1, 1, 1, 1, false, true},
        {"no page count", PrintRange::All, 0, 0, 1, 0, 1, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRunPlan p = PlanLocalRun(c.range, c.from, c.to, c.current, c.count);
        EXPECT_EQ(p.valid, c.valid);
        // The page numbers in the row for a refused range (13 to 20 of 12) are fillers; nothing is
        // promised about them.
        if (!c.valid)
            continue;
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.last, c.last);
        EXPECT_EQ(p.total, c.total);
        EXPECT_EQ(p.currentPageMode, c.currentMode);
    }
}

TEST(PrintRun, Texts) {
    EXPECT_EQ(PrintModeLine(true), "PRINT and SAVE");
    EXPECT_EQ(PrintModeLine(false), "PRINT ONLY");
    EXPECT_EQ(PrintPageLine(false, false, 2, 3, ""), "Page 2 of 3");
    // With a total of 0 the "of" part is left out, and an empty section title adds no trailing
    // blanks.
    EXPECT_EQ(PrintPageLine(true, true, 5, 0, ""), "Page 5");
    EXPECT_EQ(PrintPageLine(true, false, 5, 0, "SECTION---->Claims"), "Page 5  SECTION---->Claims");
    EXPECT_EQ(PrintTotalLine(12), "Total Pages: 12");
    EXPECT_EQ(PrintPercentText(1, 3), "33%");
    EXPECT_EQ(PrintPercentText(3, 3), "100%");
    // A total of 0 must give a percentage, not a division by zero.
    EXPECT_EQ(PrintPercentText(1, 0), "0%");
    EXPECT_EQ(PrintingStatus(2, 3), "Printing 2 of 3 ");
    EXPECT_EQ(PrintedPageStatus(1, 3), "Page 1 of 3 ");
}

} // namespace
