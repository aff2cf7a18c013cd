/*
 * Takes a USPTO image address apart into a UsptoDocument and builds page, index and section
 * addresses from such a record. ParseImageUrl does the checking: prefix, key and number must each
 * pass before a record is returned, and the builders then join the fields without testing them
 * again. Other functions read page numbers out of addresses, and the page count and section list
 * out of an index page's body. Input that cannot be used is reported through nullopt, error
 * strings or flags, and no state is kept between calls.
 */
#include "viewercontrol/UsptoAddress.h"

#include <cctype>

namespace viewer {

namespace {

// Empty text is refused, so a caller that also limits the length can hand the text to std::stoi
// without it throwing.
bool IsDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// At most one prefix is removed, and the limit of 11 applies to the digits after it: "RE38123"
// passes as 38123, while "PPRE1" fails because "RE1" remains.
bool IsDocumentNumber(std::string_view n) {
    for (std::string_view prefix : {"PP", "RE", "D", "T", "H"})
        if (n.substr(0, prefix.size()) == prefix) {
            n.remove_prefix(prefix.size());
            break;
        }
    return IsDigits(n) && n.size() <= 11;
}

// Admits only characters that stand in a query unescaped. A value holding '&', '=' or '%' is
// refused, so a key put back into an address cannot begin another parameter.
bool IsUrlSafe(std::string_view s) {
    if (s.empty() || s.size() > 200)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != '~')
            return false;
    return true;
}

// The four-digit limit keeps the sum at 9999 or below, so it cannot overflow before the range
// test. Leading zeros are accepted: "0007" gives 7.
std::optional<int> PageNumber(std::string_view s) {
    if (!IsDigits(s) || s.size() > 4)
        return std::nullopt;
    int n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    if (n < 1 || n > kMaxUsptoPages)
        return std::nullopt;
    return n;
}

// The text between `open` and the next `close` (or the end when `close` is empty).
std::optional<std::string_view> Between(std::string_view text, std::string_view open,
                                        std::string_view close) {
    // The first occurrence counts, and case matters. The result is a view into text and must not
    // outlive it.
    const auto at = text.find(open);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(at + open.size());
    if (close.empty())
        return rest;
    // A missing close is a failure and does not mean the rest of the text; callers that want the
    // rest pass an empty close.
    const auto end = rest.find(close);
    if (end == std::string_view::npos)
        return std::nullopt;
    return rest.substr(0, end);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The scheme is skipped first because its own colon would look like a port.
bool PrefixHasPort(std::string_view prefix) {
    const auto scheme = prefix.find("://");
    const std::string_view host = scheme == std::string_view::npos ? prefix : prefix.substr(scheme + 3);
    return host.find(':') != std::string_view::npos;
}

std::string IndexBase(const UsptoDocument& doc) {
    return doc.prefix + (PrefixHasPort(doc.prefix) ? "" : ":80");
}

// Accepts a lower-case scheme followed by host characters and a colon for the port. A slash after
// the host fails, so in ParseImageUrl "/.DImg" must follow the host directly.
bool IsPrefix(std::string_view prefix) {
    std::string_view host;
    if (prefix.substr(0, 7) == "http://")
        host = prefix.substr(7);
    else if (prefix.substr(0, 8) == "https://")
        host = prefix.substr(8);
    else
        return false;
    if (host.empty())
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != ':')
            return false;
    return true;
}

} // namespace

// Returns a record only if every part is found and passes its check; a single failure gives
// nullopt, never a half-filled record.
std::optional<UsptoDocument> ParseImageUrl(std::string_view address) {
    const auto dimg = address.find("/.DImg");
    const auto docid = Between(address, "Docid=", "&PageNum");
    if (dimg == std::string_view::npos || !docid)
        return std::nullopt;
    UsptoDocument doc;
    doc.prefix = std::string(address.substr(0, dimg));
    if (!IsPrefix(doc.prefix))
        return std::nullopt;
    // The usual form has the key directly before the image format. Without that ending, the key
    // runs to the next '&' or to the end of the address.
    auto key = Between(address, "&IDKey=", "&ImgFormat=tif");
    if (!key) {
        key = Between(address, "&IDKey=", "");
        if (key)
            key = key->substr(0, key->find('&'));
    }
    if (!key || !IsUrlSafe(*key))
        return std::nullopt;
    doc.idKey = std::string(*key);
    // "US7654321" and "us2005123456ki" carry the number between the server's markers.
    std::string number(*docid);
    // Each marker becomes a space instead of being erased, so digits on either side of one are not
    // joined: "12us34" turns into "12 34" and is refused. At the ends the spaces are trimmed, and
    // "us20051234567ki" leaves 20051234567.
    for (std::string_view marker : {"us", "US", "ki"})
        for (auto at = number.find(marker); at != std::string::npos; at = number.find(marker, at + 1))
            number.replace(at, marker.size(), " ");
    doc.number = std::string(Trim(number));
    if (!IsDocumentNumber(doc.number))
        return std::nullopt;
    // Four leading digits from 2001 to 2010 mark a published application: 20051234567 gives 2005
    // and qualifies, 7654321 gives 7654 and does not. Numbers with a letter prefix such as "RE"
    // fail the digit test and skip this step.
    if (doc.number.size() >= 4 && IsDigits(doc.number.substr(0, 4))) {
        const int year = std::stoi(doc.number.substr(0, 4));
        doc.application = year >= 2001 && year <= 2010;
    }
    return doc;
}

// Puts back the markers that ParseImageUrl removed. The parameter order matters, because that
// function finds the number between "Docid=" and "&PageNum" and the key between "&IDKey=" and
// "&ImgFormat=tif". The page is not range-checked here.
std::string BuildPageUrl(const UsptoDocument& doc, int page) {
    const std::string id = doc.application ? "us" + doc.number + "ki" : "US" + doc.number;
    return doc.prefix + "/.DImg?" + "Docid=" + id + "&" + "PageNum=" + std::to_string(page) + "&" +
           "IDKey=" + doc.idKey + "&" + "ImgFormat=tif";
}

// An application is asked for by its bare number and its key; a patent takes the "US" marker and
// the fixed key NONE.
std::string BuildIndexUrl(const UsptoDocument& doc) {
    if (doc.application)
        return IndexBase(doc) + "/.aiw?" + "Docid=" + doc.number + "&" + "homeurl=" + "&" + "PageNum=" + "&" +
               "Rtype=" + "&" + "SectionNum=" + "&" + "idkey=" + doc.idKey;
    return IndexBase(doc) + "/.piw?" + "Docid=US" + doc.number + "&idkey=NONE";
}

// Unlike in BuildIndexUrl, an application's number is wrapped in "us" and "ki" here, and a patent
// sends its real key. homeUrl is appended as given, without escaping.
std::string BuildSectionUrl(const UsptoDocument& doc, int section, std::string_view homeUrl) {
    const std::string home(homeUrl);
    if (doc.application)
        return IndexBase(doc) + "/.aiw?" + "docid=" + "us" + doc.number + "ki" + "&" +
               "SectionNum=" + std::to_string(section) + "&" + "IDKey=" + doc.idKey + "&" + "HomeUrl=" + home;
    return IndexBase(doc) + "/.piw?" + "Docid=" + "US" + doc.number + "&" +
           "SectionNum=" + std::to_string(section) + "&" + "IDKey=" + doc.idKey + "&" + "HomeUrl=" + home;
}

// Cuts the value at the next '&', so "PageNum=12&IDKey=" gives 12. An empty value, as
// BuildIndexUrl writes it, gives nullopt.
std::optional<int> ReadPageNumber(std::string_view address) {
    const auto page = Between(address, "PageNum=", "");
    if (!page)
        return std::nullopt;
    return PageNumber(page->substr(0, page->find('&')));
}

// Page and application id are read independently, so a failure in one still lets the other be
// filled in. Errors 1 and 3 mean the marker is absent, 2 and 4 that it is there but its value
// cannot be used.
PairPageInfo ReadPairPageInfo(std::string_view address) {
    PairPageInfo info;
    // The page number is never guessed: a number cut from anywhere else in the address would
    // name the page shown, and the file it is saved to, after another page.
    if (address.find("pageno%3D") == std::string_view::npos) {
        info.errors.emplace_back("PAIR_Info Error-1");
    } else {
        // The page number sits in an escaped inner address, where %3D stands for '=' and %26 for
        // '&'. It counts from zero, so "pageno%3D0%26" is page 1. The digit and length tests come
        // before std::stoi, which would throw on other text.
        const auto number = Between(address, "pageno%3D", "%26");
        const auto zeroBased = number && IsDigits(*number) && number->size() <= 4
                                   ? std::optional<int>(std::stoi(std::string(*number)))
                                   : std::nullopt;
        if (zeroBased && *zeroBased + 1 <= kMaxUsptoPages)
            info.page = *zeroBased + 1;
        else
            info.errors.emplace_back("PAIR_Info Error-2");
    }
    if (address.find("AppId=") == std::string_view::npos) {
        info.errors.emplace_back("PAIR_Info Error-3");
    } else {
        const auto id = Between(address, "AppId=", "&");
        if (id && IsUrlSafe(Trim(*id)))
            info.appId = std::string(Trim(*id));
        else
            info.errors.emplace_back("PAIR_Info Error-4");
    }
    return info;
}

// The count starts at 1 for the front page and grows by one for each of the three section words
// found anywhere in the body. A body with drawings and claims but no specifications thus gives
// three records.
imagepages::SectionTable ParseSectionTable(std::string_view body) {
    imagepages::SectionTable table;
    int count = 1;
    for (const char* word : {imagepages::kDrawings, imagepages::kSpecifications, imagepages::kClaims})
        if (body.find(word) != std::string_view::npos)
            ++count;
    for (int i = 1; i <= count; ++i) {
        SectionRecord record;
        record.m_nSection = i;
        // A section whose marker or closing tag is missing still gets its record, with the name
        // left at its default, so the numbering has no gaps.
        if (const auto title = Between(body, "SectionNum=" + std::to_string(i), "</b>")) {
            if (title->find(imagepages::kFrontPage) != std::string_view::npos)
                record.m_strName = imagepages::kFrontPage;
            // A word found here replaces a front page name set just above, and the first match in
            // list order wins.
            for (const char* word : {imagepages::kDrawings, imagepages::kSpecifications, imagepages::kClaims})
                if (title->find(word) != std::string_view::npos) {
                    record.m_strName = word;
                    break;
                }
        }
        // Only the final record has m_nLastSection set here.
        if (i == count)
            record.m_nLastSection = i;
        table.records.push_back(std::move(record));
    }
    return table;
}

// There are three outcomes: loaded with a page count and sections, notFound, or neither flag set
// by this function. The words "not found" are looked for only when there is no usable page count,
// so their appearance in a good index page does no harm.
IndexPage ReadIndexPage(std::string_view body) {
    IndexPage index;
    const imagepages::NumberField pages = imagepages::ReadNumPages(body);
    if (pages.status == imagepages::ReadStatus::Ok && pages.value >= 1 && pages.value <= kMaxUsptoPages) {
        index.loaded = true;
        index.pageCount = pages.value;
        index.sections = ParseSectionTable(body);
    } else {
        index.notFound = body.find("not found") != std::string_view::npos;
    }
    return index;
}

// Uses the same numbering as SectionNameFor, so the two switches must change together. A number
// outside 1 to 4 gives an empty view in both.
std::string_view GettingSectionText(int k) {
    switch (k) {
    case 1:
        return "Getting FrontPage";
    case 2:
        return "Getting Drawings";
    case 3:
        return "Getting Specs";
    case 4:
        return "Getting Claims";
    default:
        return {};
    }
}

std::string_view SectionNameFor(int k) {
    switch (k) {
    case 1:
        return imagepages::kFrontPage;
    case 2:
        return imagepages::kDrawings;
    case 3:
        return imagepages::kSpecifications;
    case 4:
        return imagepages::kClaims;
    default:
        return {};
    }
}

} // namespace viewer
