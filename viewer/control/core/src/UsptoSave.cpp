#include "viewercontrol/UsptoSave.h"

#include "viewercontrol/UsptoNavigation.h"

#include <raster/ViewerFile.h>

#include <utility>

namespace viewer {

UsptoSavePages::UsptoSavePages(CTiffDataPath& data, UsptoDocument doc, ViewRuns& runs,
                               std::function<bool()> aborted)
    : m_data(data), m_doc(std::move(doc)), m_runs(runs), m_aborted(std::move(aborted)) {}

PageArrival UsptoSavePages::FetchPage(int page, raster::Image& image) {
    const auto stopped = [this] { return m_aborted && m_aborted(); };
    if (stopped())
        return PageArrival::Aborted;
    m_runs.saving = true;
    m_runs.saveCounter = page;
    if (m_data.Running() || !m_data.Open(BuildPageUrl(m_doc, page)))
        return PageArrival::NotImage;
    if (!m_data.WaitForTransfer() || stopped())
        return PageArrival::Aborted; // the host closed, or the user pressed Abort
    // Only a whole body that came as a TIFF is this page: an HTML answer, a cut transfer or one
    // that failed leaves another page in the cache and on the screen. A failed transfer was
    // reported by the data path with the save's explanation; an HTML answer only named its type.
    if (!m_data.CacheNameKnown() && m_data.MimeType().find("text/html") == std::string::npos)
        return PageArrival::Failed;
    if (!m_data.ShownAsTiff() || m_data.MimeType().find("image/tiff") == std::string::npos)
        return PageArrival::NotImage;
    raster::ViewerDocument document;
    if (document.Open(m_data.CacheFile()) != raster::kOk || document.LoadPage(0, image) != raster::kOk)
        return PageArrival::NotImage;
    return PageArrival::Image;
}

SaveRunResult SaveUsptoRange(CTiffDataPath& data, const UsptoDocument& doc, ViewRuns& runs, SaveSite& site,
                             const UsptoSaveChoice& choice, const std::function<bool()>& aborted) {
    SaveRun run(choice.options, site);
    UsptoSavePages pages(data, doc, runs, aborted);
    const SaveRunResult result = SaveLoop(run, pages, choice.first, choice.last);
    runs.saving = false;
    return result;
}

std::pair<int, int> SectionRange(const UsptoNavigation& navigation, int section) {
    const auto position = navigation.Index().sections.Find(SectionTitle(section));
    if (!position)
        return {0, 0};
    const SectionRecord& record = navigation.Index().sections.records[*position];
    return {record.m_nFirstPage, record.m_nLastPage};
}

bool SaveUsptoSections(UsptoNavigation& navigation, CTiffDataPath& data, ViewRuns& runs, SaveSite& site,
                       const std::array<bool, 4>& chosen, const SaveRunOptions& options,
                       std::vector<SaveRunResult>* results, const std::function<bool()>& aborted) {
    site.SetStatus(std::string(kBeginSaving));
    if (!navigation.Document() || !navigation.FindSectionPages()) {
        site.ShowMessage(std::string(navigation.TimedOut() ? kSectionsTimeOut : kSectionsUnknown));
        return false;
    }
    for (int section = 0; section < 4; ++section) {
        if (!chosen[static_cast<std::size_t>(section)])
            continue;
        const auto [first, last] = SectionRange(navigation, section);
        if (first == 0)
            continue; // the patent has no such section
        if (section > 0 && first > last)
            site.ShowMessage(std::string(SectionFailedMessage(section)));
        UsptoSaveChoice choice;
        choice.first = first;
        choice.last = last;
        choice.options = options;
        choice.options.suffix = SectionSuffix(section);
        const SaveRunResult result =
            SaveUsptoRange(data, *navigation.Document(), runs, site, choice, aborted);
        if (results)
            results->push_back(result);
        if (result.aborted)
            break;
    }
    return true;
}

} // namespace viewer
