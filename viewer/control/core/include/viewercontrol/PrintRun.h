// The plan of one print run of the control and the texts its progress dialog and status show.
#pragma once

#include <string>

namespace viewer {

// The print dialog's choice of pages.
enum class PrintRange { All, Pages, CurrentPage, Sections };

struct PrintRunPlan {
    int first = 1, last = 1; // pages, 1-based, first <= last
    int total = 1;           // pages the progress counts
    bool currentPageMode = false;
    bool valid = true; // false: nothing to print
};

// A local document of `pageCount` pages shown at `currentPage`: All prints every page, Pages the
// range clamped to the document (a reversed range is put in order), Current Page the shown page.
PrintRunPlan PlanLocalRun(PrintRange range, int from, int to, int currentPage, int pageCount);

// "PRINT and SAVE" or "PRINT ONLY".
std::string PrintModeLine(bool printAndSave);
// The page line: "Page %d of %d" for a local document; "Page %d" for a USPTO page in
// current-page mode; else "Page %d  %s" with the section title.
std::string PrintPageLine(bool usptoPage, bool currentPageMode, int page, int of,
                          const std::string& sectionTitle);
// "Total Pages: %d".
std::string PrintTotalLine(int total);
// "%d%%" of counter / total (0 when the total is not positive).
std::string PrintPercentText(int counter, int total);
// The status during and after a local run: "Printing %d of %d " and "Page %d of %d ".
std::string PrintingStatus(int page, int count);
std::string PrintedPageStatus(int page, int count);
// The status after a USPTO run: "P-%d-Print&Save Done " or "P-%d-Print Done " (the current page).
std::string PrintDoneStatus(bool printAndSave, int currentPage);

inline constexpr const char* kPrintAborted = "Print Aborted...";
inline constexpr const char* kPrintNotComplete = "Print Process is not complete.";
inline constexpr const char* kPrintCancelNote = "NOTE: Press CANCEL to stop printing.";

} // namespace viewer
