// Saving a USPTO patent page by page from the image server: each page of the range is opened on
// the control's data path and written only when it arrived whole as a TIFF; sections are saved
// one file each with their suffixes.
#pragma once

#include "viewercontrol/SaveRun.h"
#include "viewercontrol/TiffDataPath.h"
#include "viewercontrol/UsptoAddress.h"

#include <array>
#include <functional>

namespace viewer {

class UsptoNavigation;

// Pages of a patent fetched from the image server for a save (or a print) run.
class UsptoSavePages : public SavePageSource {
public:
    // `aborted` tells whether the user stopped the run (checked before and after each fetch).
    UsptoSavePages(CTiffDataPath& data, UsptoDocument doc, ViewRuns& runs,
                   std::function<bool()> aborted = {});
    PageArrival FetchPage(int page, raster::Image& image) override;

private:
    CTiffDataPath& m_data;
    UsptoDocument m_doc;
    ViewRuns& m_runs;
    std::function<bool()> m_aborted;
};

// What one run of a USPTO save writes.
struct UsptoSaveChoice {
    int first = 1, last = 1;
    SaveRunOptions options; // chosen name, suffix, style, SAVE_Format
};

// Fetches and writes pages `first` to `last`; the run's result.
SaveRunResult SaveUsptoRange(CTiffDataPath& data, const UsptoDocument& doc, ViewRuns& runs, SaveSite& site,
                             const UsptoSaveChoice& choice, const std::function<bool()>& aborted = {});

// Saves each chosen section (Front Page, Drawings, Specifications, Claims order) that the patent
// has, as the chosen name with the section's suffix. The section ranges are located first; when
// that fails the message says so and nothing is saved. A section whose first page lies after its
// last shows its "Section Save Failed" message and is still attempted. Returns false when the
// sections could not be located; `results` gets one result per section attempted.
bool SaveUsptoSections(UsptoNavigation& navigation, CTiffDataPath& data, ViewRuns& runs, SaveSite& site,
                       const std::array<bool, 4>& chosen, const SaveRunOptions& options,
                       std::vector<SaveRunResult>* results = nullptr,
                       const std::function<bool()>& aborted = {});

// The first and last page of section k (0 Front Page .. 3 Claims) once located; {0, 0} when the
// patent lacks it or it is not located.
std::pair<int, int> SectionRange(const UsptoNavigation& navigation, int section);

} // namespace viewer
