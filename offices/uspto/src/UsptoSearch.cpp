/*
 * Builds the addresses of USPTO full-text searches and turns the pages that come back into a
 * ResultPage. The two form builders and the number builder share the escaping and code lookup
 * helpers. ParseResultPage reads the answer to a search: a hit list, a single document, a
 * redirect, a message or an error code. ParseSingleDocument reads one document's page, and the
 * last two functions check and normalise document numbers. Parsing works by fixed HTML markers, so
 * the marker texts must match the pages byte for byte. No state is kept between calls, so the
 * caller passes in the page number and host.
 */
#include "uspto/UsptoSearch.h"

#include "offices/TextScan.h"
#include "offices/UrlText.h"
#include "shell/CodeTables.h"

#include <algorithm>
#include <array>

namespace uspto {

namespace {

constexpr std::string_view kDiagnostic = "A diagnostic message was mailed to the appropriate personel";
constexpr std::string_view kMaxUsers = "Maximum number of users has been reached";
constexpr std::string_view kNoPatents = "No patents have matched your query";
constexpr std::string_view kNoApplications = "No application publications have matched your query";
constexpr std::string_view kNoFullText =
    "Full text is not available for this patent. Click on \"Images\" button above to view full patent.";
constexpr std::string_view kTitleOpen = "<TITLE>United States Patent:";
constexpr std::string_view kTitleClose = "</TITLE>";
constexpr std::string_view kFontOpen = "<font size=\"+1\">";
constexpr std::string_view kFontClose = "</font><BR>";

bool Has(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// A search term as a query value: blanks become "+", every other byte but letters, digits and
// "-._~" is percent-encoded.
std::string TermValue(std::string_view term) {
    // "golf ball" becomes "golf+ball" and "golf " becomes "golf+". An empty term stays empty,
    // which BuildPatentQuery relies on to leave a term out. The loop admits start == size so that
    // a trailing blank ends with an empty piece; substr is still valid there.
    std::string out;
    size_t start = 0;
    while (start <= term.size()) {
        const size_t blank = term.find(' ', start);
        const size_t end = blank == std::string_view::npos ? term.size() : blank;
        out += offices::PercentEncode(term.substr(start, end - start));
        if (blank == std::string_view::npos)
            break;
        out += '+';
        start = blank + 1;
    }
    return out;
}

// A position outside the table falls back to entry 0 instead of failing, so a bad list position
// still yields a usable query. The table must have at least one entry.
template <size_t N> const char* Code(const std::array<const char*, N>& table, int position) {
    return position >= 0 && static_cast<size_t>(position) < N ? table[static_cast<size_t>(position)]
                                                              : table[0];
}

// Removes blanks and tabs at the front only; line breaks and trailing blanks stay. The result is a
// copy, so it outlives the page body the view points into.
std::string LeftTrimmed(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t");
    return begin == std::string_view::npos ? std::string() : std::string(text.substr(begin));
}

// Starts from a fresh page, so hits already read are dropped when a later marker turns out to be
// missing. The distinct codes tell which marker or value failed.
ResultPage Failed(int code) {
    ResultPage page;
    page.kind = ResultPage::Kind::Error;
    page.errorCode = code;
    return page;
}

// Fills the range as "1 through 1 out of 1" and marks the last page, so a single document reads
// like a complete one-hit list.
ResultPage OneHit(std::string number, std::string title) {
    ResultPage page;
    page.kind = ResultPage::Kind::OneDocument;
    page.hits.push_back(Hit{std::move(number), std::move(title)});
    page.first = page.last = page.total = 1;
    page.lastPage = true;
    return page;
}

// Empty text is not a number here, so a bare prefix or a lone comma fails the checks below.
// Comparing with '0' and '9' keeps the test independent of the locale.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next-list link from `start` to the image tag after it, with "&quot;" and "%2F" undone.
// A double quote goes out percent-encoded, as a quote in an address must.
std::string LinkBefore(std::string_view body, size_t start, bool& tagFound) {
    // The lower-case tag is searched through the whole rest of the page before the upper-case one
    // is tried. tagFound tells a missing tag from a link that is merely empty.
    size_t end = body.find("><img align=", start);
    if (end == std::string_view::npos)
        end = body.find("><IMG ALIGN=", start);
    tagFound = end != std::string_view::npos;
    if (!tagFound)
        return {};
    std::string link(body.substr(start, end - start));
    // For example, a%2Fb&quot;c&quot; becomes a/b%22c%22.
    offices::ReplaceAll(link, "&quot;", "%22");
    offices::ReplaceAll(link, "%2F", "/");
    return link;
}

} // namespace

// Chooses between two address forms: a list search, and a number search when a full grant field is
// WKU. query.numberQuery tells the caller which form was built.
Query BuildPatentQuery(const SearchForm& form, std::string_view hostBase) {
    Query query;
    std::string f1, f2;
    // The form's positions refer to the short list here, so they need this small code table. This
    // branch does not touch numberQuery, which keeps the value Query starts with.
    if (form.years == 2) {
        static constexpr std::array<const char*, 3> kPnCcl = {"", "WKU", "ORCL"};
        f1 = Code(kPnCcl, form.field1);
        f2 = Code(kPnCcl, form.field2);
    } else {
        f1 = Code(codes::kUsptoGrantFields, form.field1);
        f2 = Code(codes::kUsptoGrantFields, form.field2);
        query.numberQuery = f1 == "WKU" || f2 == "WKU";
    }
    const std::string t1 = TermValue(form.term1), t2 = TermValue(form.term2);
    const std::string op = Code(codes::kBooleanOperators, form.op);
    // The years position also selects the database code, so it has two uses: the field table above
    // and the d= value here.
    const std::string d = Code(codes::kUsptoDatabases, form.years);

    std::string items;
    if (!query.numberQuery) {
        items = "r=0&f=S&l=50&TERM1=" + t1 + "&FIELD1=" + f1 + "&co1=" + op + "&TERM2=" + t2 +
                "&FIELD2=" + f2 + "&d=" + d;
    } else {
        // For the term 5146634 in WKU and no second term, this form ends in
        // s1=5146634.WKU.&OS=PN/5146634&RS=PN/5146634. The s1 and s2 values keep the field code
        // WKU, while OS and RS write it as PN.
        items = "r=1&f=G&l=50&co1=" + op + "&d=" + d + "&";
        std::string s;
        if (!t1.empty())
            s = "s1=" + t1 + "." + f1 + ".";
        if (!t2.empty())
            s += "&s2=" + t2 + "." + f2 + ".";
        std::string os;
        if (!t1.empty())
            os = (f1 == "WKU" ? "PN" : f1) + "/" + t1;
        if (!t2.empty())
            os += "+" + op + "+" + (f2 == "WKU" ? "PN" : f2) + "/" + t2;
        items += s + "&OS=" + os + "&RS=" + os;
    }
    query.url = std::string(hostBase) +
                "/netacgi/nph-Parser?Sect1=PTO2&Sect2=HITOFF&p=1&u=/netahtml/search-bool.html&" + items;
    return query;
}

// Uses the list form for all fields, with the fixed database PG01; form.years plays no part.
std::string BuildApplicationQuery(const SearchForm& form, std::string_view hostBase) {
    return std::string(hostBase) +
           "/netacgi/nph-Parser?Sect1=PTO2&Sect2=HITOFF&p=1&u=/netahtml/PTO/"
           "search-bool.html&r=0&f=S&l=50&TERM1=" +
           TermValue(form.term1) + "&FIELD1=" + Code(codes::kUsptoApplicationFields, form.field1) +
           "&co1=" + Code(codes::kBooleanOperators, form.op) + "&TERM2=" + TermValue(form.term2) +
           "&FIELD2=" + Code(codes::kUsptoApplicationFields, form.field2) + "&d=PG01";
}

// Patents are looked up as WKU in PALL, applications as PGNR in PG01. The number is
// percent-encoded but not checked or stripped of commas here.
std::string BuildNumberQuery(std::string_view number, bool application, std::string_view hostBase) {
    const std::string n = offices::PercentEncode(number);
    std::string url = std::string(hostBase) + "/netacgi/nph-Parser?Sect1=PTO1&Sect2=HITOFF&";
    if (!application)
        return url + "d=PALL&p=1&u=/netahtml/srchnum.htm&r=1&f=G&l=50&s1=" + n + ".WKU.&OS=PN/" + n +
               "&RS=PN/" + n;
    // %27 is an encoded single quote, so 20010000001 is sent as s1=%2720010000001%27.PGNR. while
    // OS and RS carry it without quotes.
    return url + "d=PG01&p=1&u=/netahtml/PTO/srchnum.html&r=1&f=G&l=50&s1=%27" + n + "%27.PGNR.&OS=DN/" + n +
           "&RS=DN/" + n;
}

// The tests run from special pages to the hit list, and the first match decides, so their order
// matters. The list is read only after the message, no-match, redirect and single-document pages
// have been ruled out.
ResultPage ParseResultPage(std::string_view body, bool application, int pageNumber,
                           std::string_view hostBase) {
    const std::string_view tableHead =
        application ? "<TABLE><TR><TD></TD><TD>PUB. APP. NO.</TD>" : "<TABLE><TR><TD></TD><TD>PAT. NO.</TD>";
    // Located before the tests because the "Sorry" test below needs to know whether the page holds
    // a list.
    const size_t table = body.find(tableHead);

    if (Has(body, kDiagnostic)) {
        ResultPage page;
        page.kind = ResultPage::Kind::ServerMessage;
        page.message = kDiagnostic;
        return page;
    }
    // "Sorry" alone may stand in a title of a result list; only a page without the list is a refusal.
    if (Has(body, kMaxUsers) || (table == std::string_view::npos && Has(body, "Sorry"))) {
        ResultPage page;
        page.kind = ResultPage::Kind::ServerMessage;
        page.message = std::string(kMaxUsers) + "Sorry";
        return page;
    }
    if (Has(body, kNoPatents) || Has(body, kNoApplications)) {
        ResultPage page;
        page.kind = ResultPage::Kind::NoMatch;
        page.errorCode = 549;
        return page;
    }
    // Tested before "[Image]", whose branch needs a title in the large font and would return 503
    // or 504 on a page without one. The fixed title takes its place.
    if (Has(body, kNoFullText)) {
        const offices::Marked number = offices::Between(body, kTitleOpen, kTitleClose, 500, 500);
        if (!number.ok)
            return Failed(500);
        return OneHit(LeftTrimmed(number.text), kNoFullTextTitle);
    }
    if (Has(body, "Single Document")) {
        const offices::Marked path = offices::Between(body, "URL=", "\"></HEAD>", 501, 502);
        if (!path.ok)
            return Failed(path.error);
        // An empty result means the address could not be resolved on hostBase, and is reported
        // with the same code as a missing "URL=".
        const std::string url = offices::ResolveOnHost(hostBase, LeftTrimmed(path.text));
        if (url.empty())
            return Failed(501);
        ResultPage page;
        page.kind = ResultPage::Kind::Redirect;
        page.redirectUrl = url;
        return page;
    }
    if (Has(body, "[Image]")) {
        const offices::Marked title = offices::Between(body, kFontOpen, kFontClose, 503, 504);
        if (!title.ok)
            return Failed(title.error);
        const offices::Marked number = offices::Between(body, kTitleOpen, kTitleClose, 505, 506);
        if (!number.ok)
            return Failed(number.error);
        return OneHit(LeftTrimmed(number.text), LeftTrimmed(title.text));
    }

    // The result list.
    if (table == std::string_view::npos)
        return Failed(507);
    const size_t tableEnd = body.find("</TABLE>", table + tableHead.size());
    if (tableEnd == std::string_view::npos)
        return Failed(508);
    // Cutting the rows at the table's end keeps links further down the page from being taken for
    // hits.
    const std::string_view rows = body.substr(table, tableEnd - table);
    constexpr std::string_view kRow = "<TR><TD valign=top>";
    constexpr std::string_view kCell = "<TD valign=top><A  HREF=";
    constexpr std::string_view kPatnCell = "<TD valign=top><PATN:";
    ResultPage page;
    // The step is at the bottom of the loop, where start takes the next row's position; npos ends
    // it. A table without rows leaves hits empty and is not an error in itself.
    for (size_t start = rows.find(kRow); start != std::string_view::npos;) {
        const size_t next = rows.find(kRow, start + 1);
        // Each row's markers are looked for inside that row only.
        const std::string_view row =
            rows.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        size_t anchorEnd;
        // Rows come in two layouts. With a PATN cell the link follows that tag; otherwise the cell
        // opens with the link. Both paths leave anchorEnd on the '>' that closes the link tag,
        // just before the number.
        if (Has(row, "PATN")) {
            const size_t patn = row.find(kPatnCell);
            if (patn == std::string_view::npos)
                return Failed(509);
            const size_t gt = row.find('>', patn + kPatnCell.size());
            if (gt == std::string_view::npos)
                return Failed(510);
            const size_t href = row.find("<A  HREF=", gt + 1);
            if (href == std::string_view::npos)
                return Failed(511);
            // 9 is the length of "<A  HREF=", which has two blanks.
            anchorEnd = row.find('>', href + 9);
            if (anchorEnd == std::string_view::npos)
                return Failed(512);
        } else {
            const size_t cell = row.find(kCell);
            if (cell == std::string_view::npos)
                return Failed(513);
            anchorEnd = row.find('>', cell + kCell.size());
            if (anchorEnd == std::string_view::npos)
                return Failed(514);
        }
        // The number runs to the next tag, so ">5,146,634</A>" gives "5,146,634" with its commas.
        // Unlike the title, it is required: without it the whole page fails.
        const size_t numberEnd = row.find('<', anchorEnd + 1);
        if (numberEnd == std::string_view::npos)
            return Failed(516);
        Hit hit;
        hit.number = LeftTrimmed(row.substr(anchorEnd + 1, numberEnd - anchorEnd - 1));
        hit.title = "N/A";
        // The search starts after the number, so the number's own cell isn't found again. If the
        // title cell or one of its ends is missing, the hit stays with "N/A".
        const size_t titleCell = row.find(kCell, numberEnd);
        if (titleCell != std::string_view::npos) {
            const size_t gt = row.find('>', titleCell + kCell.size());
            // The npos test comes first because npos + 1 wraps to 0 and would search from the
            // start of the row.
            const size_t close = gt == std::string_view::npos ? gt : row.find("</A>", gt + 1);
            if (close != std::string_view::npos)
                hit.title = LeftTrimmed(row.substr(gt + 1, close - gt - 1));
        }
        page.hits.push_back(std::move(hit));
        start = next;
    }

    // The hit line.
    const offices::Marked hitLine =
        offices::Between(body, "<BR><I>Hits <strong>", "</strong></I><p>", 517, 522);
    if (!hitLine.ok) {
        // A list without its hit line ends the search with no number to report.
        ResultPage unread;
        unread.kind = ResultPage::Kind::NoHitLine;
        return unread;
    }
    // 16 is the length of "</strong></I><p>". The closing marker has to stay in the line because
    // the total is found by it. "1</strong> through <strong>50</strong> out of <strong>120" gives
    // 1, 50 and 120.
    const std::string_view line = body.substr(hitLine.open, hitLine.end + 16 - hitLine.open);
    const offices::Marked first = offices::Between(line, "<strong>", "</strong>", 517, 518);
    if (!first.ok)
        return Failed(first.error);
    const offices::Marked last =
        offices::Between(line, "</strong> through <strong>", "</strong> out of <strong>", 519, 520);
    if (!last.ok)
        return Failed(last.error);
    const offices::Marked total =
        offices::Between(line, "</strong> out of <strong>", "</strong></I><p>", 521, 522);
    if (!total.ok)
        return Failed(total.error);
    const auto firstValue = offices::ReadDecimal(first.text);
    const auto lastValue = offices::ReadDecimal(last.text);
    const auto totalValue = offices::ReadDecimal(total.text);
    // These three checks ensure 1 <= first <= last <= total, so the count computed below is at
    // least 1. An unreadable number gets the same code as one out of range.
    if (!firstValue || *firstValue < 1)
        return Failed(518);
    if (!lastValue || *lastValue < *firstValue)
        return Failed(520);
    if (!totalValue || *totalValue < *lastValue)
        return Failed(522);
    page.first = *firstValue;
    page.last = *lastValue;
    page.total = *totalValue;
    // Rows past the hit line's range have no hit number.
    const size_t count = static_cast<size_t>(page.last - page.first + 1);
    if (page.hits.size() > count)
        page.hits.resize(count);
    page.lastPage = page.last == page.total;

    // The queries ask for 50 hits a page (l=50), so a next page exists only from 51 hits on.
    if (page.total >= 51) {
        std::string link;
        bool tag = false;
        // On page 1 the first search address in the body is taken as the next link. Later pages
        // also have a link to the previous list, so there the search starts after the PREV_LIST
        // image, and the last page is skipped.
        if (pageNumber <= 1) {
            const size_t start = body.find("/netacgi/nph-Parser?Sect1=");
            if (start == std::string_view::npos)
                return Failed(523);
            link = LinkBefore(body, start, tag);
            if (!tag)
                return Failed(524);
            // A link that would leave the host is not followed; the hits read stay.
            page.nextLink = offices::ResolveOnHost(hostBase, link);
        } else if (!page.lastPage) {
            constexpr std::string_view kPrev = "[PREV_LIST]></A><A HREF=";
            const size_t at = body.find(kPrev);
            if (at == std::string_view::npos)
                return Failed(525);
            link = LinkBefore(body, at + kPrev.size(), tag);
            if (!tag)
                return Failed(526);
            page.nextLink = offices::ResolveOnHost(hostBase, link);
        }
    }
    page.kind = ResultPage::Kind::List;
    return page;
}

// Differs from ParseResultPage on "No patents": here it is a server message with notFound set,
// while a page without "[Image]" becomes NoMatch with code 549.
ResultPage ParseSingleDocument(std::string_view body) {
    ResultPage page;
    if (Has(body, kDiagnostic)) {
        page.kind = ResultPage::Kind::ServerMessage;
        page.message = kDiagnostic;
        return page;
    }
    if (Has(body, kNoPatents)) {
        page.kind = ResultPage::Kind::ServerMessage;
        page.message = kNoPatents;
        page.notFound = true;
        return page;
    }
    if (!Has(body, "[Image]")) {
        page.kind = ResultPage::Kind::NoMatch;
        page.errorCode = 549;
        return page;
    }
    std::string title;
    if (Has(body, kNoFullText)) {
        title = kNoFullTextTitle;
    } else {
        const offices::Marked font = offices::Between(body, kFontOpen, kFontClose, 527, 528);
        if (!font.ok)
            return Failed(font.error);
        title = font.text;
        // The tags become blanks before trimming, so "<B><I>Rosa</I></B> plant" ends as "Rosa
        // plant" with no blank in front.
        offices::ReplaceAll(title, "<B><I>", " ");
        offices::ReplaceAll(title, "</I></B>", " ");
        title = LeftTrimmed(title);
    }
    const offices::Marked number = offices::Between(body, kTitleOpen, kTitleClose, 529, 530);
    if (!number.ok)
        return Failed(number.error);
    return OneHit(LeftTrimmed(number.text), title);
}

// On failure, number is empty and message says why; on success, message is left as it was.
// patentType is a position in the type table, and 0 counts as no choice.
bool CheckTypedNumber(int patentType, std::string_view typed, std::string& number, std::string& message) {
    number.clear();
    if (patentType <= 0 || static_cast<size_t>(patentType) >= codes::kUsptoPatentTypes.size()) {
        message = "Please Select the Patent Type";
        return false;
    }
    const std::string trimmed = offices::Trim(typed);
    if (trimmed.empty()) {
        message = "Please Enter the Patent Number";
        return false;
    }
    // Only capitals get this message. Lower-case letters pass here and fail the digit test below
    // with the general one.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        message = "Please DO NOT Enter the Class Code. Choose from the List instead";
        return false;
    }
    std::string digits;
    for (char c : trimmed) {
        if (c != ',' && c != ' ')
            digits += c;
    }
    bool ok = AllDigits(digits);
    // Type 1 needs 11 digits starting with a year from 2001 on, as in 20010000001. Other types
    // take up to 8 digits, so "5,146,634" passes as 5146634.
    if (ok && patentType == 1) {
        const auto year = offices::ReadDecimal(digits.substr(0, 4));
        ok = digits.size() == 11 && year && *year >= 2001;
    } else if (ok) {
        ok = digits.size() <= 8;
    }
    if (!ok) {
        message = "Incorrect Patent Number. Please check the Patent Type...";
        return false;
    }
    number = codes::kUsptoPatentTypes[static_cast<size_t>(patentType)] + digits;
    return true;
}

// Removes commas, then accepts digits alone or after one of the listed capital prefixes:
// "PP12,345" gives "PP12345". Other text, including a bare "PP" or "D 321" with its blank, gives
// an empty string. A result thus holds only letters and digits, with no slash or dot.
std::string DocumentName(std::string_view text) {
    std::string number(text);
    number.erase(std::remove(number.begin(), number.end(), ','), number.end());
    for (const char* prefix : {"PP", "RE", "D", "T", "H", ""}) {
        const std::string_view p = prefix;
        if (number.rfind(p, 0) == 0 && AllDigits(std::string_view(number).substr(p.size())))
            return number;
    }
    return {};
}

} // namespace uspto
