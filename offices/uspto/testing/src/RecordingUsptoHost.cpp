/*
 * Adapts the general recording host to USPTO by filling in its two callbacks and by writing the
 * status boxes of a row. The callbacks read the engine when they are called, so a database chosen
 * after construction still applies. They hold references to the engine and to this host, so both
 * must stay in place while they can run.
 */
#include "usptotesting/RecordingUsptoHost.h"

#include "uspto/UsptoIds.h"

#include <limits>

// 50 hits a page and no results limit, as the USPTO page has.
RecordingUsptoHost::RecordingUsptoHost(CEngine_USPTO& engine)
    : RecordingEngineHost("USPTO", 50, std::numeric_limits<int>::max()) {
    beforeFetch = [&engine](CDownloadDataPath& dl) {
        dl.m_bUSPTO = 1;
        dl.m_nUsptoDatabase = engine.m_nDatabase;
    };
    resultText = [this, &engine](int code) { return engine.ResultStatusText(code, searchAborted); };
}

void RecordingUsptoHost::SetSectionStatus(bool bQueued, bool) {
    using namespace uspto;
    // The order is that of the section indexes, as boxIds[s] is paired with choices.Section(s).
    const int boxIds[] = {IDC_FRONT_STATUS, IDC_DRAWINGS_STATUS, IDC_SPEC_STATUS, IDC_CLAIMS_STATUS};
    if (bQueued) {
        SetBoxText(IDC_TEXT_STATUS, "Queued..");
        SetBoxText(IDC_IMAGES_STATUS, choices.images ? "Queued.." : "");
        // A section box shows "Queued.." only if images, sections and that section are all chosen.
        // Unchosen ones get a single blank, not an empty text as the images box does.
        for (int s = 0; s < kSectionCount; ++s)
            SetBoxText(boxIds[s],
                       choices.images && choices.sections && choices.Section(static_cast<size_t>(s))
                           ? "Queued.."
                           : " ");
    } else {
        SetBoxText(IDC_TEXT_STATUS, "");
        SetBoxText(IDC_IMAGES_STATUS, "");
        for (int box : boxIds)
            SetBoxText(box, " ");
    }
}
