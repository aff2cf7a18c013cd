// One queued patent (and one hit of a result page) of the EPO and DEPATIS pages.
#pragma once

#include <string>

struct DownloadItem {
    std::string strNumber; // patent number as shown in the result list
    std::string strField2; // hits: the title; queue: empty (EPO)
    std::string strField3; // unused by EPO
    std::string strField4; // detail link, relative to the office host (EPO)

    bool operator==(const DownloadItem&) const = default;
};
