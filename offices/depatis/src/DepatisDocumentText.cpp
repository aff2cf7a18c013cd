#include "depatis/DepatisDocumentText.h"

#include "ascii/Ascii.h"

#include "offices/PageCount.h"
#include "offices/TextScan.h"
#include "offices/UrlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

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
    const offices::Marked pdf = offices::Between(html, "showpdf&", "origin", 739, 740);
    if (!pdf.ok)
        return pdf.error;
    std::string link(pdf.text);
    offices::ReplaceAll(link, "&amp;", "&");
    const std::string_view l = link;

    // NrFaxPages=<count>&
    const offices::Marked count = offices::Between(l, "NrFaxPages=", "&", 737, 738);
    if (!count.ok)
        return count.error;
    // A count past the bound would be a page request and a file for every page it names.
    const auto pages = offices::ReadDecimal(count.text);
    if (!pages || *pages < 1 || *pages > offices::kMaxPageCount)
        return 738;

    // docid=<value>&
    const offices::Marked docid = offices::Between(l, "docid=", "&", 737, 738);
    if (!docid.ok)
        return docid.error;
    const std::string_view d = l.substr(docid.open, docid.end + 1 - docid.open);

    // struct=& ... &NrFaxPages: the section keys.
    const offices::Marked structKeys = offices::Between(l, "struct=&", "&NrFaxPages", 737, 738);
    if (!structKeys.ok)
        return structKeys.error;
    const std::string_view s = structKeys.text;

    // &so= ... up to the next struct=: the sort keys.
    const offices::Marked so = offices::Between(l, "&so=", "struct=", 737, 738);
    if (!so.ok)
        return so.error;
    const std::string_view t = l.substr(so.open, so.end - so.open);

    // NrFaxPages= ... through pdfpage=1: the page keys.
    static constexpr std::string_view kFirstPage = "pdfpage=1";
    const size_t pageKey = l.find(kFirstPage, count.open);
    if (pageKey == std::string_view::npos)
        return 738;
    const std::string_view u = l.substr(count.open, pageKey + kFirstPage.size() - count.open);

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
        // may overlap the others, so they bound only themselves. One past the count is worked
        // out in 64 bits: the count may be the largest int.
        std::int64_t next = std::int64_t{pageCount} + 1;
        for (int o = kBiblioPages; o < kSectionCount; ++o) {
            if (o == s || (s != kBiblioPages && o == kBiblioPages) || !out.present[o])
                continue;
            if (out.first[o] > out.first[s])
                next = std::min<std::int64_t>(next, out.first[o]);
        }
        out.last[s] = static_cast<int>(next - 1);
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
