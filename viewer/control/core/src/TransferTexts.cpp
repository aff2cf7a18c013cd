/*
 * Chooses the words shown while a page transfer runs, ends, fails or is aborted, and tells from an
 * address what kind of server it belongs to. The text functions keep no state: they read the run
 * flags and counters in ViewRuns and the address kind in TransferKind, and the order of their
 * tests decides the message. Saving is tested before printing, and plain reading is the fallback.
 * The address functions cut a URL by hand into host, path and query, so that a word in one part is
 * not taken for a match in another.
 */
#include "viewercontrol/TransferTexts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace viewer {

namespace {

// Results longer than 255 characters are cut off to fit the buffer, which can happen with a long
// section title. The arguments go through C varargs, so each must be a plain type that matches its
// format letter; a std::string has to be passed as c_str().
template <typename... A> std::string Format(const char* fmt, A... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// An empty part counts as not contained, although find would report it at position 0. Without this
// test, an empty usptoDomain would make IsUsptoImageAddress accept every address.
bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// The cast comes first because tolower is undefined for negative values, which a plain char above
// 127 can have.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

} // namespace

const std::string_view kPatentMissingMessage =
    "Requested Patent is not Found. Possible Reasons are: \n"
    "1. If you have bookmarked this Page, the link might have expired. Please do a Search for this patent "
    "again from the main USPTO Search Page. \n"
    "2. There might be a problem accessing the Patent and you have to contact USPTO";

// Codes without a message give nullopt, which leaves it to the caller to keep or change what is on
// display.
std::optional<std::string> ProgressText(int code, const ViewRuns& runs, const TransferKind& kind,
                                        std::uint64_t bytes) {
    // Converted to long to match the %ld in the formats below.
    const long b = static_cast<long>(bytes);
    switch (code) {
    case kConnecting:
        return "Connecting....";
    case kRedirecting:
        return "Redirecting";
    case kDownloading:
        // Other addresses have no page or run counters to show, so the byte count stands alone.
        if (!kind.usptoPage)
            return Format("Reading-->%ld", b);
        if (runs.saving)
            return Format("Saving %d-%ld..", runs.saveCounter, b);
        if (runs.printing)
            return Format("Page %d-%ld..", runs.printCounter, b);
        if (kind.pairMode)
            return Format("Read %d-%ld", runs.currentPage, b);
        return Format("Read %d/%d-%ld", runs.currentPage, runs.pageCount, b);
    case kSendingRequest:
        if (runs.saving)
            return Format("Requesting %d....", runs.saveCounter);
        if (runs.printing)
            return Format("Requesting %d....", runs.printCounter);
        // From page 2 of an image transfer on, the text names the page: page 3 of 12 gives
        // "Request 3/12", or "Request 3" in pair mode, where the total is left out.
        if (!kind.imageTransfer || runs.currentPage == 1)
            return "Please Wait..";
        if (kind.pairMode)
            return Format("Request %d", runs.currentPage);
        return Format("Request %d/%d", runs.currentPage, runs.pageCount);
    default:
        return std::nullopt;
    }
}

// Later assignments replace earlier ones, so the last matching step decides the text. The result
// is nullopt when the address is not a USPTO page and at most one page was fed.
std::optional<std::string> EndOfTransferText(const ViewRuns& runs, const TransferKind& kind, int fedPages,
                                             bool aborted) {
    // With a save and a print under way together, the last-page notice is held back and the save
    // counter is shown instead.
    const bool bothRuns = runs.saving && runs.printing;
    std::optional<std::string> text;
    // Pair mode finishes here, with its own spelling of the last-page text and an abort text that
    // carries no page number.
    if (kind.pairMode && kind.usptoPage) {
        if (runs.lastPage && !bothRuns)
            text = "LASTPAGE";
        else if (runs.saving)
            text = Format("Saved: %d", runs.saveCounter);
        else if (runs.printing)
            text = Format("Printing  %d", runs.printCounter);
        else
            text = Format("Page %d", runs.currentPage);
        if (aborted)
            text = "Aborted";
        return text;
    }
    // imageIndex counts from zero, so index 0 of 3 fed pages reads "Page 1/3". For a USPTO page
    // this text is replaced below, since each branch there sets one.
    if (fedPages > 1)
        text = Format("Page %d/%d", runs.imageIndex + 1, fedPages);
    if (kind.usptoPage) {
        // The last page is tested before the front page, so a document whose page 1 is also its
        // last shows "LAST PAGE".
        if (runs.lastPage && !bothRuns)
            text = "LAST PAGE";
        else if (runs.currentPage == 1 && !runs.saving && !runs.printing)
            text = std::string(kFrontPageText);
        else if (runs.saving)
            text = Format("Saved: %d", runs.saveCounter);
        else if (runs.printing)
            text = Format("Printing  %d", runs.printCounter);
        else if (runs.sectionStatus)
            text = Format("%s - %d", runs.sectionTitle.c_str(), runs.currentPage);
        else
            text = Format("Page %d", runs.currentPage);
    }
    // An abort only rewrites a text that was already chosen; where there was nothing to say, the
    // result stays nullopt.
    if (aborted && text) {
        if (runs.saving)
            text = Format("Aborted-Page %d", runs.saveCounter);
        else if (runs.printing)
            text = Format("Aborted-Page %d", runs.printCounter);
        else
            text = "Aborted";
    }
    return text;
}

TransferReport NetworkErrorReport(const ViewRuns& runs, const TransferKind& kind) {
    TransferReport r;
    r.heading = "NETWORK  ERROR";
    r.shortLine = "HTTP_STATUS_REQUEST_TIMEOUT ";
    r.reason = "The server timed out waiting for the request ";
    // Without USPTO page numbering the report ends here, with page, pageLine and explanation left
    // at their defaults.
    if (!kind.usptoPage)
        return r;
    if (runs.saving) {
        r.page = runs.saveCounter;
        r.explanation =
            kind.pairMode
                ? "Save Process is not complete. The Network at the USPTO might be busy or slow. To "
                  "complete saving the Patent, try Saving again."
                : "Save Process is not complete. Sorvia is unable to get the Patent Pages. Please Check "
                  "your Network Connections. The Network at the USPTO might be busy or slow. To "
                  "complete saving the Patent, try Saving again.";
    } else if (runs.printing) {
        r.page = runs.printCounter;
        r.explanation = "Print Process is not complete. The Network at the USPTO might be busy or slow. To "
                        "complete Printing the Patent, try Saving again.";
    } else {
        r.page = runs.currentPage;
        r.explanation =
            "Please use the Arrow Buttons to Navigate to the Next/Prev Page. The Network at the USPTO "
            "might be busy or slow.Aborting Reading this Page....";
    }
    // Built after the branches because each of them picks the counter that goes into r.page.
    r.pageLine = Format("Page %d", r.page);
    return r;
}

// The first active run names the report: saving, then printing, then playback, then reading.
// Saving and printing report their own counters, while playback and reading share currentPage.
TransferReport AbortReport(const ViewRuns& runs) {
    TransferReport r;
    r.reason = "Reason: USER ABORT";
    if (runs.saving) {
        r.page = runs.saveCounter;
        r.shortLine = "Saving aborted";
        r.explanation = "You have aborted the Save Process. To complete saving the Patent, try Saving again.";
        r.heading = "SAVING ABORTED";
    } else if (runs.printing) {
        r.page = runs.printCounter;
        r.shortLine = "Printing aborted";
        r.explanation =
            "You have aborted the Print Process. To complete printing the Patent, try Printing again.";
        r.heading = "PRINTING ABORTED";
    } else if (runs.playback) {
        r.page = runs.currentPage;
        r.shortLine = "PlayBack aborted";
        r.explanation = "You have aborted the PlayBack Process. To complete Playback, try again.";
        r.heading = "PLAYBACK ABORTED";
    } else {
        r.page = runs.currentPage;
        r.shortLine = "Reading aborted";
        r.explanation = "Please use the Arrow Buttons to Navigate to the Next/Previous Page. Aborting "
                        "Reading this Page....";
        r.heading = "READING ABORTED";
    }
    r.pageLine = Format("Page %d", r.page);
    return r;
}

// Keeps the result between 1 and 998: 997 gives 998, 998 would give 999 and so starts again at 1,
// and a negative count also gives 1.
int NextHitCount(int count) {
    const int next = count + 1;
    return (next >= 999 || next < 1) ? 1 : next;
}

// Compares whole labels and segments without regard to case, so "pair" matches a host label "PAIR"
// but not "repair". An empty word is refused because it would equal the empty segment in front of
// the path's first slash.
bool HasWholeName(std::string_view address, std::string_view word) {
    if (word.empty())
        return false;
    // Host labels are separated by '.', path segments by '/'; the query is no name.
    std::string_view rest = address;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    // The query goes before the first slash is looked for, or a slash inside it could be taken for
    // the start of the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const auto pathStart = rest.find('/');
    std::string_view host = rest.substr(0, pathStart);
    // Drops the port, which would otherwise cling to the last host label and spoil its comparison.
    host = host.substr(0, host.find(':'));
    const std::string_view path =
        pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    auto anyPart = [&](std::string_view text, char sep) {
        std::size_t start = 0;
        // A start equal to the size is still allowed and yields the empty piece after a trailing
        // separator. When no separator is left, end is the text size and start moves one past it,
        // which ends the loop.
        while (start <= text.size()) {
            const auto end = std::min(text.find(sep, start), text.size());
            if (SameNoCase(text.substr(start, end - start), word))
                return true;
            start = end + 1;
        }
        return false;
    };
    return anyPart(host, '.') || anyPart(path, '/');
}

// A configured pairHost must equal the whole host, port aside. If it is empty or differs, a host
// label or path segment named "pair" still qualifies.
bool IsPairAddress(std::string_view beginAddress, std::string_view pairHost) {
    if (!pairHost.empty()) {
        std::string_view rest = beginAddress;
        if (const auto scheme = rest.find("://"); scheme != std::string_view::npos)
            rest.remove_prefix(scheme + 3);
        std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
        host = host.substr(0, host.find(':'));
        if (SameNoCase(host, pairHost))
            return true;
    }
    return HasWholeName(beginAddress, "pair");
}

// The domain and the image server path are looked for only in the address the transfer began with;
// the two query marks count in either address. The matches are case sensitive.
bool IsUsptoImageAddress(std::string_view beginAddress, std::string_view currentAddress,
                         std::string_view usptoDomain) {
    return Contains(beginAddress, usptoDomain) || Contains(beginAddress, "/.DImg?") ||
           Contains(beginAddress, "ImgFormat=tif") || Contains(beginAddress, "IDKey") ||
           Contains(currentAddress, "ImgFormat=tif") || Contains(currentAddress, "IDKey");
}

// Joins the last path segment and the query, dropping other characters than letters, digits, '-',
// '_' and '.'. For example, "/.DImg?Docid=US7654321&PageNum=2" becomes
// "DImgDocidUS7654321PageNum2". An address that leaves nothing is named "document".
std::string CacheFileNameFor(std::string_view address) {
    std::string_view rest = address;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    const auto path = rest.find('/');
    rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
    rest = rest.substr(0, rest.find('#'));
    const auto query = rest.find('?');
    std::string_view segment = rest.substr(0, query);
    // With no slash, rfind gives npos, and adding 1 wraps to 0, which keeps the whole segment.
    segment = segment.substr(segment.rfind('/') + 1);
    std::string name;
    // Both calls append to the same name, so the limit of 100 characters covers segment and query
    // together. Dots are skipped until another character has been kept, so the name cannot start
    // with one.
    auto keep = [&](std::string_view part) {
        for (char c : part)
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')
                if (name.size() < 100 && !(name.empty() && c == '.'))
                    name += c;
    };
    keep(segment);
    // An image server page (".DImg?Docid=...") is named by its query, so pages differ.
    if (query != std::string_view::npos)
        keep(rest.substr(query + 1));
    return name.empty() ? "document" : name;
}

} // namespace viewer
