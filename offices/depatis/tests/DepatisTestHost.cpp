/*
 * Adds the DEPATIS parts to the recording engine host: the overrides for row texts, fetches and
 * opened files keep a copy for the test and pass the call on, while the status boxes are written
 * here.
 */
#include "DepatisTestHost.h"

#include "depatis/CEngine_DEPATIS.h"

DepatisTestHost::DepatisTestHost() : RecordingEngineHost("DEPATIS", 50, 500) {
    downloader.m_bDEPATIS = 1;
}

void DepatisTestHost::SetRowText(int row, std::string_view text) {
    RecordingEngineHost::SetRowText(row, text);
    rows[row] = std::string(text);
}

// Done without queued marks only the chosen sections and leaves the other boxes as they are. Any
// other call rewrites every box, and with both flags false it clears them.
void DepatisTestHost::SetSectionStatus(bool bQueued, bool bDone) {
    if (bDone && !bQueued) {
        for (int s = 0; s < depatis::kSectionCount; ++s) {
            if (choices.Section(static_cast<size_t>(s)))
                SetBoxText(depatis::kSectionStatusIds[s], "N/A");
        }
        return;
    }
    SetBoxText(depatis::IDC_HTML_STATUS, bQueued ? "Queued.." : "");
    SetBoxText(depatis::IDC_IMAGES_STATUS, bQueued && choices.images ? "Queued.." : "");
    for (int s = 0; s < depatis::kSectionCount; ++s) {
        const bool chosen = choices.Section(static_cast<size_t>(s));
        SetBoxText(depatis::kSectionStatusIds[s], bQueued && choices.images && chosen ? "Queued.."
                                                  : bDone && chosen                   ? "N/A"
                                                                                      : "");
    }
}

offices::FetchReply DepatisTestHost::Fetch(const offices::FetchRequest& request) {
    urls.push_back(request.url);
    // Copied before each fetch, so a test may set the host after construction.
    downloader.m_strDepatisHost = host;
    return RecordingEngineHost::Fetch(request);
}

bool DepatisTestHost::OpenPatentFile(const std::filesystem::path& file, bool quiet) {
    opened.push_back(file);
    return RecordingEngineHost::OpenPatentFile(file, quiet);
}

void DepatisTestHost::PressStop() {
    // The downloader is aborted before onStop runs.
    downloader.Abort();
    if (onStop)
        onStop();
}
