// One section of a patent on the USPTO image server.
#pragma once

#include <string>

struct SectionRecord {
    int m_nSection = 0;     // the server's 1-based section number (the n of "SectionNum=" n)
    int m_nLastSection = 0; // equal to m_nSection for the document's last section, else 0
    int m_nFirstPage = 0;   // first page (1 for the front page; read from the section page otherwise)
    int m_nLastPage = 0;    // last page, once the range was worked out
    std::string m_strName;  // "Front Page", "Drawings", "Specifications", "Claims"; empty for another title
    int m_bFirstPageKnown = 0;
};
