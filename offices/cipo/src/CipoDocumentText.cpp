/*
 * Checks patent numbers and section links, builds patent addresses from them, and reads the
 * section table of a summary page. ParseDocumentTable passes each link it finds through
 * IsSafeSectionLink and stores it without its .pdf ending. PatentUrl only joins its parts, so
 * numbers and links have to be checked before they reach it.
 */
#include "cipo/CipoDocumentText.h"

#include <algorithm>

namespace cipo {

namespace {

// Plain comparisons keep the locale out of it, and a byte above 127 is simply not a digit, whether
// char is signed or not.
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool IsPatentNumber(std::string_view number) {
    // The empty case needs its own test, because all_of is true for an empty range.
    return !number.empty() && number.size() <= 12 && std::all_of(number.begin(), number.end(), IsAsciiDigit);
}

bool IsSafeSectionLink(std::string_view link) {
    // Two dots in a row are refused anywhere, even inside a name such as "a..b".
    if (link.empty() || link.front() == '/' || link.find("..") != std::string_view::npos)
        return false;
    for (char c : link) {
        // What is not listed is refused; that covers the colon of a full address, "?", "#", "%"
        // and the backslash.
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '/' && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::string PatentUrl(std::string_view host, std::string_view number, std::string_view tail) {
    return "http://" + std::string(host) + "/opic-cipo/cpd/eng/patent/" + std::string(number) + "/" +
           std::string(tail);
}

bool SummaryNotFound(std::string_view text) {
    return text.find("was not found") != std::string_view::npos;
}

DocumentTable ParseDocumentTable(std::string_view text) {
    DocumentTable table;
    // A section counts as present until its own row says N/A, so one with no row at all stays
    // present with an empty link.
    table.present.fill(true);
    constexpr std::string_view kBlock = "View Patent Image</a></th>";
    const size_t block = text.find(kBlock);
    if (block == std::string_view::npos) {
        // A page without the block is reported as not found, while a table without its end, 811
        // below, is an error only.
        table.errorCode = 810;
        table.notFound = true;
        return table;
    }
    const size_t start = block + kBlock.size();
    constexpr std::string_view kTableEnd = "</table>";
    const size_t end = text.find(kTableEnd, start);
    if (end == std::string_view::npos) {
        table.errorCode = 811;
        return table;
    }
    const std::string_view rows = text.substr(start, end + kTableEnd.size() - start);

    constexpr std::string_view kRowEnd = "</tr>";
    constexpr std::string_view kLink = "<a href=\"";
    int inForce = -1; // the section whose name is in force; none before the first named row
    for (size_t pos = rows.find("<tr>"); pos != std::string_view::npos;) {
        const size_t close = rows.find(kRowEnd, pos);
        // A row that is never closed runs to the end of the table, which also ends the loop.
        const size_t rowEnd = close == std::string_view::npos ? rows.size() : close + kRowEnd.size();
        const std::string_view row = rows.substr(pos, rowEnd - pos);
        // Moved on before the row is judged, so that each continue below goes to the next row.
        pos = rows.find("<tr>", rowEnd);

        int named = -1;
        for (int s = 0; s < kSectionCount && named < 0; ++s) {
            if (row.find(kSections[static_cast<size_t>(s)].rowName) != std::string_view::npos)
                named = s;
        }
        if (named >= 0)
            inForce = named;
        if (named >= 0 && row.find("N/A") != std::string_view::npos) {
            table.present[static_cast<size_t>(named)] = false;
            continue;
        }
        if (inForce < 0)
            continue; // rows before the first section carry nothing to fetch
        // Once a section is in force, a row that names no section fails this search too and ends
        // the whole parse with 812.
        const size_t name = row.find(kSections[static_cast<size_t>(inForce)].rowName);
        if (name == std::string_view::npos) {
            table.errorCode = 812;
            table.notFound = true;
            return table;
        }
        // The link is read inside this row only; a row without one leaves the section without
        // a link, so it fails alone instead of borrowing the next row's.
        std::string link;
        const size_t marker = row.find(kLink, name);
        if (marker != std::string_view::npos) {
            const size_t linkStart = marker + kLink.size();
            const size_t pdf = row.find(".pdf", linkStart);
            if (pdf != std::string_view::npos)
                link = std::string(row.substr(linkStart, pdf - linkStart));
        }
        // A refused link is stored as empty, just like a missing one.
        table.links[static_cast<size_t>(inForce)] = IsSafeSectionLink(link) ? link : std::string();
    }
    return table;
}

} // namespace cipo
