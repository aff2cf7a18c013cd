// The recording engine host for USPTO tests and benchmarks: the USPTO downloader on the
// engine's database, the status boxes the page writes when a row starts and ends, the pane
// text of each result code, and the application's components.
#pragma once

#include "testing/RecordingEngineHost.h"
#include "uspto/CEngine_USPTO.h"

class RecordingUsptoHost : public offices::RecordingEngineHost {
public:
    // `engine` must outlive the host.
    explicit RecordingUsptoHost(CEngine_USPTO& engine);

    void SetSectionStatus(bool bQueued, bool bDone) override;
};
