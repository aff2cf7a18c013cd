// One hit of a DEPATIS result page.
#pragma once

#include <string>

struct SearchHit {
    std::string strDocId;   // document number; names the patent folder and its files
    std::string strTitle;   // title cell text, leading blanks removed
    std::string strImages;  // "Yes" when the row links the document's PDF pages, else "No"
    std::string strPdfLink; // target of the row's "Display PDF" link ("&amp;" read as "&"); may be empty
    std::string strDocLink; // target of the row's first link, the bibliographic page

    bool operator==(const SearchHit&) const = default;
};
