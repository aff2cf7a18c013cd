#include "epo/FixHtmlEpo.h"

#include "offices/UrlText.h"

namespace epo {

namespace {

// Cut with the search for A starting at `from`; returns where the span started (npos when
// nothing was cut).
size_t CutFrom(std::string& page, const std::string& a, const std::string& b, size_t from) {
    size_t start = page.find(a, from);
    if (start == std::string::npos)
        return std::string::npos;
    start += a.size();
    size_t end = page.find(b, start);
    if (end == std::string::npos || end == start)
        return std::string::npos;
    const std::string span = page.substr(start, end - start);
    offices::ReplaceAll(page, span, "");
    return start;
}

} // namespace

void CutSpan(std::string& page, const std::string& a, const std::string& b) {
    CutFrom(page, a, b, 0);
}

std::string FixHtmlEpo(std::string page, int database) {
    CutSpan(page, "<body class", "</form");
    CutSpan(page, "</h2>", "</table>");
    if (database == 0) {
        const std::string row = "<tr valign=\"top\" class=\"noPrint\">";
        size_t from = 0;
        while (true) {
            size_t hit = page.find(row, from);
            if (hit == std::string::npos)
                break;
            size_t span = CutFrom(page, row, "</tr>", hit);
            // An empty span cannot shrink the page: step past this row to avoid looping.
            from = span == std::string::npos ? hit + row.size() : span;
        }
        CutSpan(page, "<span style=\"float:right\"", "</a></span>");
        CutSpan(page, "<tr class=\"noPrint\">", "</tr>");
    } else {
        CutSpan(page, "<tr valign=\"top\" class=\"noPrint\">", "</tr>");
        CutSpan(page, "<tr class=\"noPrint\">", "</tr>");
        CutSpan(page, "<td><div", "</div></td>");
    }
    return page;
}

} // namespace epo
