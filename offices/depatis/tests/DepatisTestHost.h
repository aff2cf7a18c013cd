// The recording engine host with what the DEPATIS engine tests read: the DEPATIS downloader
// and host, the status boxes the page writes when a row starts and ends, the last text of each
// row, each box's history and the opened files by path, and a Stop button a test can press
// while a fetch waits.
#pragma once

#include "testing/RecordingEngineHost.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class DepatisTestHost : public offices::RecordingEngineHost {
public:
    DepatisTestHost();

    void SetRowText(int row, std::string_view text) override;
    void SetSectionStatus(bool bQueued, bool bDone) override;
    int FirstQueueRow() const override { return firstRow; }
    offices::FetchReply Fetch(const offices::FetchRequest& request) override;
    bool OpenPatentFile(const std::filesystem::path& file, bool quiet) override;

    // What the page's Stop button does while a fetch waits.
    void PressStop();

    std::string host; // DEPATIS host the clean-up of HTML pages names
    int firstRow = 0;
    std::map<int, std::string> rows; // the last text of each row
    // These tests read every text of a box and the opened files without their quiet flag.
    std::map<int, std::vector<std::string>>& boxes = boxHistory;
    std::vector<std::filesystem::path> opened;
    std::vector<std::string> urls; // every URL fetched
    // Set by PressStop; the test copies it into the engine as the page does.
    std::function<void()> onStop;
};
