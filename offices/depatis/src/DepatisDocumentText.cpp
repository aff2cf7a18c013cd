#include "depatis/DepatisDocumentText.h"

#include "ascii/Ascii.h"

#include "offices/UrlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace depatis {

const SectionInfo kSections[kSectionCount] = {
    {"", "-frontpage", "Processing Front Page", 0},
    {"Bi=", "-biblio", "Processing Biblio Page", 743},
    {"Ab=", "-abstract", "Processing Abstract Page", 745},
    {"De=", "-description", "Processing Desc Page", 747},
    {"Cl=", "-claims", "Processing Claims Page", 749},
    {"Dr=", "-drawing", "Processing Drawings Page", 751},
    {"Sr=", "-SearchReport", "Processing SR Page", 753},
};

namespace {

bool HasUnsafeByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c <= 0x20 || c >= 0x7F || c == '\\'; });
}

// Percent-encodes the bytes that would end or change a URL's query: blanks, controls, quotes,
// "#", angle brackets, backslash and bytes past ASCII. Everything else stays as the server sent it.
std::string EscapeQueryText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kUnsafe = "\"#<>\\^`{|}";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || kUnsafe.find(static_cast<char>(c)) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reads a whole decimal text; empty is 0. nullopt for any other character or overflow.
std::optional<int> ReadNumberOrEmpty(std::string_view text) {
    if (text.empty())
        return 0;
    return offices::ReadDecimal(text);
}

} // namespace

std::string ResolveLink(std::string_view host, std::string_view link) {
    if (link.empty() || HasUnsafeByte(link))
        return {};
    if (link[0] == '/')
        return offices::ResolveOnHost("http://" + std::string(host), link);
    const std::string lower = ascii::Lower(link.substr(0, 8));
    size_t schemeEnd = 0;
    if (lower.rfind("http://", 0) == 0)
        schemeEnd = 7;
    else if (lower.rfind("https://", 0) == 0)
        schemeEnd = 8;
    else
        return {};
    const std::string_view rest = link.substr(schemeEnd);
    const size_t authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
    const std::string_view authority = rest.substr(0, authorityEnd);
    // Compared whole, so "host.evil.example", "host@evil.example" and "evil@host" are refused.
    if (host.empty() || !ascii::EqualNoCase(authority, host))
        return {};
    if (authorityEnd < rest.size() && rest[authorityEnd] == '?')
        return std::string(link.substr(0, schemeEnd)) + std::string(authority) + "/" +
               std::string(rest.substr(authorityEnd));
    return std::string(link);
}

bool IsDocumentNumber(std::string_view number) {
    return !number.empty() && number.size() <= 64 &&
           std::all_of(number.begin(), number.end(),
                       [](unsigned char c) { return std::isalnum(c) && c < 0x80; });
}

int ParsePdfLink(std::string_view html, std::string_view hostBase, ViewerLink& out) {
    static constexpr std::string_view kStart = "showpdf&";
    const size_t start = html.find(kStart);
    if (start == std::string_view::npos)
        return 739;
    const size_t origin = html.find("origin", start + kStart.size());
    if (origin == std::string_view::npos)
        return 740;
    std::string link(html.substr(start + kStart.size(), origin - start - kStart.size()));
    offices::ReplaceAll(link, "&amp;", "&");
    const std::string_view l = link;

    // NrFaxPages=<count>&
    const size_t count = l.find("NrFaxPages=");
    if (count == std::string_view::npos)
        return 737;
    const size_t countEnd = l.find('&', count + 11);
    if (countEnd == std::string_view::npos)
        return 738;
    const auto pages = offices::ReadDecimal(l.substr(count + 11, countEnd - count - 11));
    if (!pages || *pages < 1)
        return 738;

    // docid=<value>&
    const size_t docid = l.find("docid=");
    if (docid == std::string_view::npos)
        return 737;
    const size_t docidEnd = l.find('&', docid + 6);
    if (docidEnd == std::string_view::npos)
        return 738;
    const std::string_view d = l.substr(docid, docidEnd + 1 - docid);

    // struct=& ... &NrFaxPages: the section keys.
    const size_t structKeys = l.find("struct=&");
    if (structKeys == std::string_view::npos)
        return 737;
    const size_t keysStart = structKeys + 8;
    const size_t keysEnd = l.find("&NrFaxPages", keysStart);
    if (keysEnd == std::string_view::npos)
        return 738;
    const std::string_view s = l.substr(keysStart, keysEnd - keysStart);

    // &so= ... up to the next struct=: the sort keys.
    const size_t so = l.find("&so=");
    if (so == std::string_view::npos)
        return 737;
    const size_t soEnd = l.find("struct=", so);
    if (soEnd == std::string_view::npos)
        return 738;
    const std::string_view t = l.substr(so, soEnd - so);

    // NrFaxPages= ... through pdfpage=1: the page keys.
    static constexpr std::string_view kFirstPage = "pdfpage=1";
    const size_t pageKey = l.find(kFirstPage, count);
    if (pageKey == std::string_view::npos)
        return 738;
    const std::string_view u = l.substr(count, pageKey + kFirstPage.size() - count);

    std::string url = std::string(hostBase) +
                      "/DepatisNet/depatisnet?window=1&space=menu&content=treffer&action=pdf&" +
                      EscapeQueryText(d) + EscapeQueryText(s) + EscapeQueryText(t) + EscapeQueryText(u);
    offices::ReplaceAll(url, "action=pdf", "action=showpdf");
    out.showPdfUrl = std::move(url);
    out.pages = *pages;
    return 0;
}

int ParseSectionPages(std::string_view showPdfUrl, int pageCount, SectionPages& out) {
    out = SectionPages();
    out.first[kFrontPage] = out.last[kFrontPage] = 1;
    out.present[kFrontPage] = true;
    for (int s = kBiblioPages; s < kSectionCount; ++s) {
        const std::string key = std::string("&") + kSections[s].key;
        const size_t at = showPdfUrl.find(key);
        if (at == std::string_view::npos)
            continue;
        const size_t valueStart = at + key.size();
        const size_t valueEnd = showPdfUrl.find('&', valueStart);
        if (valueEnd == std::string_view::npos)
            return kSections[s].keyError;
        const auto first = ReadNumberOrEmpty(showPdfUrl.substr(valueStart, valueEnd - valueStart));
        if (!first)
            return kSections[s].keyError;
        out.first[s] = *first;
        out.present[s] = *first > 0;
        out.pastCount[s] = *first > pageCount;
    }
    for (int s = kBiblioPages; s < kSectionCount; ++s) {
        if (!out.present[s] || out.pastCount[s])
            continue;
        // A section ends before the next section that starts after it; the bibliographic pages
        // may overlap the others, so they bound only themselves.
        int next = pageCount + 1;
        for (int o = kBiblioPages; o < kSectionCount; ++o) {
            if (o == s || (s != kBiblioPages && o == kBiblioPages) || !out.present[o])
                continue;
            if (out.first[o] > out.first[s])
                next = std::min(next, out.first[o]);
        }
        out.last[s] = next - 1;
    }
    return 0;
}

std::string PageUrl(std::string_view showPdfUrl, int n) {
    static constexpr std::string_view kFirstPage = "pdfpage=1";
    std::string url(showPdfUrl);
    if (url.size() >= kFirstPage.size() &&
        url.compare(url.size() - kFirstPage.size(), kFirstPage.size(), kFirstPage) == 0)
        url.resize(url.size() - 1);
    else
        url += "&pdfpage=";
    url += std::to_string(n);
    return url;
}

} // namespace depatis
