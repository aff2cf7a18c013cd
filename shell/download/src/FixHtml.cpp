// The office clean-ups of saved HTML pages: links made absolute, page furniture cut out.
#include "shell/CDownloadDataPath.h"

#include <string_view>

namespace {

// Replaces every occurrence of `from`, left to right, without rescanning inserted text.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty())
        return;
    std::string out;
    std::size_t start = 0;
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, start)) {
        out.append(text, start, pos - start);
        out.append(to);
        start = pos + from.size();
    }
    if (start == 0)
        return;
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// Whether an occurrence of a server path at `pos` starts a link of its own: at the start of
// the text, or after a quote, "=", "(" or a blank. After anything else it is the path part
// of an absolute URL ("http://host/netahtml") or of a longer path, which must stay as it is.
bool StartsRelativeLink(const std::string& text, std::size_t pos) {
    if (pos == 0)
        return true;
    switch (text[pos - 1]) {
    case '"':
    case '\'':
    case '=':
    case '(':
    case ' ':
    case '\t':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

// ReplaceAll for server paths: only the occurrences that start a relative link get `prefix`
// put before them.
void PrefixRelative(std::string& text, std::string_view path, std::string_view prefix) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t pos = text.find(path); pos != std::string::npos;
         pos = text.find(path, pos + path.size())) {
        if (!StartsRelativeLink(text, pos))
            continue;
        out.append(text, start, pos - start);
        out.append(prefix);
        start = pos;
    }
    if (start == 0 && out.empty())
        return;
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// Removes every occurrence of `span`; returns where `position` of the old text lies in the new.
std::size_t RemoveAll(std::string& text, std::string_view span, std::size_t position) {
    std::string out;
    std::size_t start = 0;
    std::size_t moved = position;
    for (std::size_t pos = text.find(span); pos != std::string::npos; pos = text.find(span, start)) {
        if (pos < position)
            moved -= std::min(span.size(), position - pos);
        out.append(text, start, pos - start);
        start = pos + span.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
    return moved;
}

// Cut at the marker `a` found at `aPos`: the text between the end of `a` and the next `b` is
// removed wherever it occurs in the page; the markers stay. Returns the new position of the
// span's start (just after `a`).
std::size_t CutAt(std::string& text, std::size_t aPos, std::string_view a, std::string_view b) {
    const std::size_t spanStart = aPos + a.size();
    const std::size_t bPos = text.find(b, spanStart);
    if (bPos == std::string::npos || bPos == spanStart)
        return spanStart;
    const std::string span = text.substr(spanStart, bPos - spanStart);
    return RemoveAll(text, span, spanStart);
}

void Cut(std::string& text, std::string_view a, std::string_view b) {
    const std::size_t aPos = text.find(a);
    if (aPos != std::string::npos)
        CutAt(text, aPos, a, b);
}

} // namespace

void CDownloadDataPath::FixHtml_USPTO() {
    if (m_nUsptoDatabase == 0) {
        const std::string hostUrl = "http://" + m_strUsptoGrantHost;
        PrefixRelative(m_strText, "/netaicon/PTO", hostUrl);
        PrefixRelative(m_strText, "/netahtml", hostUrl);
        PrefixRelative(m_strText, "/netacgi", hostUrl);
    } else {
        const std::string hostUrl = "http://" + m_strUsptoApplicationHost;
        PrefixRelative(m_strText, "/netaicon1/PTO", hostUrl);
        PrefixRelative(m_strText, "/netahtml/PTO", hostUrl);
    }
    m_pData = m_strText.c_str();
    m_nDataLength = static_cast<std::uint32_t>(m_strText.size());
}

void CDownloadDataPath::FixHtml_CIPO() {
    const std::string hostUrl = "http://" + m_strCipoHost;
    ReplaceAll(m_strText, "img src=\"/", "img src=\"" + hostUrl + "/");
    ReplaceAll(m_strText, "href=\"/", "href=\"" + hostUrl + "/");
    ReplaceAll(m_strText, "HREF=\"/", "HREF=\"" + hostUrl + "/");
    ReplaceAll(m_strText, "src=\"/", "src=\"" + hostUrl + "/");
    Cut(m_strText, "<META NAME", "<!--  MAIN CONTENT -->");
    Cut(m_strText, "<P><A NAME=\"imageview\">", "<!-- FOOTER -->");
    m_pData = m_strText.c_str();
    m_nDataLength = static_cast<std::uint32_t>(m_strText.size());
}

void CDownloadDataPath::FixHtml_EPO() {
    Cut(m_strText, "<body class", "</form");
    Cut(m_strText, "</h2>", "</table>");
    if (m_nEpoDatabase == 0) {
        static constexpr std::string_view kRow = "<tr valign=\"top\" class=\"noPrint\">";
        for (std::size_t pos = m_strText.find(kRow); pos != std::string::npos;) {
            const std::size_t next = CutAt(m_strText, pos, kRow, "</tr>");
            pos = m_strText.find(kRow, next);
        }
        Cut(m_strText, "<span style=\"float:right\"", "</a></span>");
        Cut(m_strText, "<tr class=\"noPrint\">", "</tr>");
    } else {
        Cut(m_strText, "<tr valign=\"top\" class=\"noPrint\">", "</tr>");
        Cut(m_strText, "<tr class=\"noPrint\">", "</tr>");
        Cut(m_strText, "<td><div", "</div></td>");
    }
    m_pData = m_strText.c_str();
    m_nDataLength = static_cast<std::uint32_t>(m_strText.size());
}

void CDownloadDataPath::FixHtml_DEPATIS() {
    const std::string hostUrl = "http://" + m_strDepatisHost;
    ReplaceAll(m_strText, "img src=\"/", "img src=\"" + hostUrl + "/");
    ReplaceAll(m_strText, "href=\"", "href=\"" + hostUrl);
    Cut(m_strText, "<head>", "Content</span>");
    ReplaceAll(m_strText, "<head>Content</span>", "");
    Cut(m_strText, "<h3", "</h3>");
    Cut(m_strText, "<p class=\"blaettern\">", "<!-- End Main -->");
    m_pData = m_strText.c_str();
    m_nDataLength = static_cast<std::uint32_t>(m_strText.size());
}
