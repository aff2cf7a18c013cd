// The office clean-ups of saved HTML pages: links made absolute, page furniture cut out.
#include "shell/CDownloadDataPath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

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

// Finds a text of any length in time linear in the text scanned, whatever the text: the
// Knuth-Morris-Pratt automaton of the pattern, with memchr skipping ahead while no part of the
// pattern is matched. A naive search costs up to the pattern's length at every place where its
// beginning repeats, which a long span of a crafted page makes quadratic.
class Searcher {
public:
    // `pattern` must not be empty and must outlive the searcher.
    explicit Searcher(std::string_view pattern) : m_pattern(pattern), m_border(pattern.size(), 0) {
        for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
            while (k > 0 && pattern[i] != pattern[k])
                k = m_border[k - 1];
            if (pattern[i] == pattern[k])
                ++k;
            m_border[i] = k;
        }
    }

    // The first occurrence that starts at or after `from`; npos when there is none.
    std::size_t Find(std::string_view text, std::size_t from) const {
        const std::size_t m = m_pattern.size();
        std::size_t k = 0; // how much of the pattern ends at the current place
        for (std::size_t i = from; i < text.size(); ++i) {
            if (k == 0) {
                const void* hit = std::memchr(text.data() + i, m_pattern[0], text.size() - i);
                if (hit == nullptr)
                    return std::string::npos;
                i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            }
            while (k > 0 && text[i] != m_pattern[k])
                k = m_border[k - 1];
            if (text[i] == m_pattern[k])
                ++k;
            if (k == m)
                return i + 1 - m;
        }
        return std::string::npos;
    }

private:
    std::string_view m_pattern;
    std::vector<std::size_t> m_border; // longest proper border of each prefix
};

// Removes every occurrence of `span` (not empty), left to right; returns where `position` of the
// old text lies in the new.
std::size_t RemoveAll(std::string& text, std::string_view span, std::size_t position) {
    const Searcher searcher(span);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    std::size_t moved = position;
    for (std::size_t pos = searcher.Find(text, 0); pos != std::string::npos;
         pos = searcher.Find(text, start)) {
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

// --- Suffix array ------------------------------------------------------------------------------

// Counts of each symbol of `s[0..n)`, as the start (or with `ends`, the end) of its bucket.
template <class Text>
void Buckets(const Text& s, std::vector<std::int32_t>& bucket, std::int32_t n, bool ends) {
    std::fill(bucket.begin(), bucket.end(), 0);
    for (std::int32_t i = 0; i < n; ++i)
        ++bucket[static_cast<std::size_t>(s[i])];
    std::int32_t sum = 0;
    for (auto& b : bucket) {
        sum += b;
        b = ends ? sum : sum - b;
    }
}

// Sorts the L-type suffixes from the sorted seeds in `sa`, then the S-type ones from those.
template <class Text>
void Induce(const Text& s, const std::vector<bool>& sType, std::int32_t* sa,
            std::vector<std::int32_t>& bucket, std::int32_t n) {
    Buckets(s, bucket, n, false);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t j = sa[i] - 1;
        if (sa[i] > 0 && !sType[static_cast<std::size_t>(j)])
            sa[bucket[static_cast<std::size_t>(s[j])]++] = j;
    }
    Buckets(s, bucket, n, true);
    for (std::int32_t i = n - 1; i >= 0; --i) {
        const std::int32_t j = sa[i] - 1;
        if (sa[i] > 0 && sType[static_cast<std::size_t>(j)])
            sa[--bucket[static_cast<std::size_t>(s[j])]] = j;
    }
}

// The suffix array of `s[0..n)` by induced sorting, in time and memory linear in n: the symbols
// are in [0, k], the last one is 0 and no other is, and n is at least 2. The reduced problem of each level is
// solved inside `sa` itself.
template <class Text> void SortSuffixes(const Text& s, std::int32_t* sa, std::int32_t n, std::int32_t k) {
    std::vector<bool> sType(static_cast<std::size_t>(n));
    sType[static_cast<std::size_t>(n - 1)] = true;
    for (std::int32_t i = n - 2; i >= 0; --i) {
        const auto u = static_cast<std::size_t>(i);
        sType[u] = s[i] < s[i + 1] || (s[i] == s[i + 1] && sType[u + 1]);
    }
    auto lms = [&](std::int32_t i) {
        return i > 0 && sType[static_cast<std::size_t>(i)] && !sType[static_cast<std::size_t>(i - 1)];
    };

    // Sort the LMS substrings.
    std::vector<std::int32_t> bucket(static_cast<std::size_t>(k) + 1);
    Buckets(s, bucket, n, true);
    std::fill(sa, sa + n, -1);
    for (std::int32_t i = 1; i < n; ++i)
        if (lms(i))
            sa[--bucket[static_cast<std::size_t>(s[i])]] = i;
    Induce(s, sType, sa, bucket, n);

    // Name them in that order; equal substrings get equal names.
    std::int32_t n1 = 0;
    for (std::int32_t i = 0; i < n; ++i)
        if (lms(sa[i]))
            sa[n1++] = sa[i];
    std::fill(sa + n1, sa + n, -1);
    std::int32_t names = 0;
    std::int32_t prev = -1;
    for (std::int32_t i = 0; i < n1; ++i) {
        const std::int32_t pos = sa[i];
        bool differs = prev < 0;
        for (std::int32_t d = 0; !differs; ++d) {
            const auto a = static_cast<std::size_t>(pos + d), b = static_cast<std::size_t>(prev + d);
            if (s[pos + d] != s[prev + d] || sType[a] != sType[b])
                differs = true;
            else if (d > 0 && (lms(pos + d) || lms(prev + d)))
                break;
        }
        if (differs) {
            ++names;
            prev = pos;
        }
        sa[n1 + pos / 2] = names - 1;
    }
    for (std::int32_t i = n - 1, j = n - 1; i >= n1; --i)
        if (sa[i] >= 0)
            sa[j--] = sa[i];

    // Sort the reduced text, whose suffixes order the LMS suffixes.
    std::int32_t* sa1 = sa;
    std::int32_t* s1 = sa + n - n1;
    if (names < n1) {
        bucket = {};
        SortSuffixes<const std::int32_t*>(s1, sa1, n1, names - 1);
        bucket.resize(static_cast<std::size_t>(k) + 1);
    } else {
        for (std::int32_t i = 0; i < n1; ++i)
            sa1[s1[i]] = i;
    }

    // Seed the LMS suffixes in that order and induce the rest.
    for (std::int32_t i = 1, j = 0; i < n; ++i)
        if (lms(i))
            s1[j++] = i;
    for (std::int32_t i = 0; i < n1; ++i)
        sa1[i] = s1[sa1[i]];
    std::fill(sa + n1, sa + n, -1);
    Buckets(s, bucket, n, true);
    for (std::int32_t i = n1 - 1; i >= 0; --i) {
        const std::int32_t j = sa[i];
        sa[i] = -1;
        sa[--bucket[static_cast<std::size_t>(s[j])]] = j;
    }
    Induce(s, sType, sa, bucket, n);
}

// A page's bytes as symbols 1 to 256, followed by the 0 that ends every suffix.
struct PageSymbols {
    std::string_view text;
    std::int32_t operator[](std::int32_t i) const {
        return static_cast<std::size_t>(i) < text.size() ? static_cast<unsigned char>(text[i]) + 1 : 0;
    }
};

// --- The worldwide page's no-print rows ----------------------------------------------------------

struct Span {
    std::size_t start, end; // the text after a row marker, up to the next end marker
};

// The non-empty spans of the rows met from `from` on while each cut leaves the text after its
// span as it was, `most` of them at most: the next row marker is looked for from the end of the
// span just met. Stops at the first row without an end marker: no row after it has one either.
std::vector<Span> FindRows(std::string_view text, std::size_t from, std::string_view row,
                           std::string_view end, std::size_t most) {
    std::vector<Span> spans;
    for (std::size_t pos = text.find(row, from); pos != std::string_view::npos && spans.size() < most;) {
        const std::size_t start = pos + row.size();
        const std::size_t stop = text.find(end, start);
        if (stop == std::string_view::npos)
            break;
        if (stop > start)
            spans.push_back({start, stop});
        pos = text.find(row, stop);
    }
    return spans;
}

// For each span (in text order), the length of its shortest beginning that surely occurs nowhere
// else in `text`: one that ends with an 8-byte piece standing only once in the text; npos when
// there is none. Pieces are counted by hash, up to two, in a table of two-bit counters, so a
// collision can only make a span unsure, never sure wrongly. Costs a look at each place of the
// text and of the spans, and a byte for every byte of the text.
std::vector<std::size_t> SurelyAlone(std::string_view text, const std::vector<Span>& spans) {
    constexpr std::size_t kPiece = 8;
    constexpr std::size_t kAhead = 16; // places whose counter is fetched ahead of its update
    std::vector<std::size_t> alone(spans.size(), std::string::npos);
    if (text.size() < kPiece)
        return alone;
    int bits = 6;
    while ((std::size_t{1} << bits) < 4 * text.size())
        ++bits;
    auto slot = [&](std::size_t at) {
        std::uint64_t piece;
        std::memcpy(&piece, text.data() + at, kPiece);
        return static_cast<std::size_t>((piece * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    };
    // Four counters a byte; the table is far larger than the caches for a large page, so each
    // counter is fetched some places before it is counted.
    std::vector<std::uint8_t> counts((std::size_t{1} << bits) / 4);
    const std::size_t places = text.size() - kPiece + 1;
    for (std::size_t at = 0; at < places; ++at) {
        if (at + kAhead < places)
            __builtin_prefetch(&counts[slot(at + kAhead) / 4], 1);
        const std::size_t h = slot(at);
        std::uint8_t& byte = counts[h / 4];
        const int shift = static_cast<int>(h % 4) * 2;
        if (((byte >> shift) & 3) < 2)
            byte = static_cast<std::uint8_t>(byte + (1 << shift));
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        for (std::size_t at = spans[i].start; at + kPiece <= spans[i].end; ++at) {
            const std::size_t h = slot(at);
            if (((counts[h / 4] >> (h % 4 * 2)) & 3) == 1) {
                alone[i] = at + kPiece - spans[i].start;
                break;
            }
        }
    }
    return alone;
}

// For each span (in text order), the length of the longest beginning of it that also occurs
// elsewhere in `text`, at most the span's length: a beginning one byte longer occurs nowhere
// else. Suffixes that share a beginning are neighbours in the suffix array, so the two
// neighbours of the span's own suffix answer it; the comparisons cost no more than the spans'
// lengths.
std::vector<std::size_t> SharedBeginnings(std::string_view text, const std::vector<Span>& spans) {
    const auto n = static_cast<std::int32_t>(text.size() + 1);
    std::vector<std::int32_t> sa(static_cast<std::size_t>(n));
    SortSuffixes(PageSymbols{text}, sa.data(), n, 256);
    std::vector<bool> isStart(text.size());
    for (const Span& s : spans)
        isStart[s.start] = true;
    std::vector<std::size_t> shared(spans.size());
    auto common = [&](std::size_t a, std::int32_t b, std::size_t most) {
        const auto other = static_cast<std::size_t>(b);
        std::size_t k = 0;
        while (k < most && other + k < text.size() && text[a + k] == text[other + k])
            ++k;
        return k;
    };
    for (std::int32_t r = 0; r < n; ++r) {
        const auto pos = static_cast<std::size_t>(sa[static_cast<std::size_t>(r)]);
        if (pos >= text.size() || !isStart[pos])
            continue;
        const auto it = std::lower_bound(spans.begin(), spans.end(), pos,
                                         [](const Span& s, std::size_t p) { return s.start < p; });
        const std::size_t length = it->end - it->start;
        const std::size_t before = r > 0 ? common(pos, sa[static_cast<std::size_t>(r - 1)], length) : 0;
        const std::size_t after = r + 1 < n ? common(pos, sa[static_cast<std::size_t>(r + 1)], length) : 0;
        shared[static_cast<std::size_t>(it - spans.begin())] = std::max(before, after);
    }
    return shared;
}

// Whether `span` could also stand across a row cut out before it in the same pass: 0 when it
// cannot; npos when it does wherever a row was cut; otherwise the length of its beginning that,
// standing nowhere else in the page, rules it out. Such a cut leaves a row marker followed by an
// end marker, and the span holds no end marker, so an occurrence across it ends inside that end
// marker: the span must end with a proper beginning of the end marker, and before that (its
// beginning X) with the end of the row marker. An X no longer than the row marker stands before
// every cut. A longer X must end with the whole row marker, and the text before the row marker
// of the cut row is page text ending where that row's span began (X holds no end marker, so it
// reaches over no other cut): X would stand there and in this span both.
std::size_t AcrossACut(std::string_view span, std::string_view row, std::string_view end) {
    std::size_t need = 0;
    for (std::size_t e = 1; e < end.size() && e <= span.size(); ++e) {
        if (span.substr(span.size() - e) != end.substr(0, e))
            continue;
        const std::string_view before = span.substr(0, span.size() - e);
        if (before.size() <= row.size()) {
            if (row.ends_with(before))
                return std::string::npos;
        } else if (before.ends_with(row)) {
            need = need == 0 ? before.size() : std::min(need, before.size());
        }
    }
    return need;
}

// Cut(row, end) at every row marker in turn, each looked for from the start of the span cut
// before it, as one pass over the rows. A span that occurs only in its own row is cut there
// alone; one that also stands elsewhere (or may stand across a cut) is removed from the whole
// page as Cut does, and the pass goes on over the page that leaves. Whether a span stands
// elsewhere is told first by its pieces; a span they leave unsure is removed from the whole page
// at once, a few times a page, and after that told exactly by the page's suffix array. The
// suffix array costs time linear in the page, so where it tells too few rows before a span must
// be removed from the whole page anyway (a page whose row texts stand elsewhere too), the rows
// after that are removed one by one, for twice as many rows each time before it is made again.
void CutEveryRow(std::string& text, std::string_view row, std::string_view end) {
    // A few rows are cheaper to remove from the whole page one by one than to count pieces for;
    // the suffix array's indices are 32-bit.
    constexpr std::size_t kFewRows = 8;
    constexpr int kFewRemovals = 8;
    constexpr std::size_t kLargestSorted = std::numeric_limits<std::int32_t>::max() - 1;
    std::string base = std::move(text); // the page as the last removal from the whole page left it
    std::string out;                    // the page before `cursor`, with the rows cut since
    out.reserve(base.size());
    std::size_t cursor = 0;
    int removals = 0;         // spans removed from the whole page before the suffix array told
    std::size_t oneByOne = 0; // rows to remove one by one before telling rows apart again
    std::size_t nextOneByOne = 1;
    // Removes span `s` of `base` from the whole page as it is now, as Cut does.
    auto removeEverywhere = [&](const Span& s) {
        std::string page = std::move(out);
        const std::size_t spanStart = page.size() + (s.start - cursor);
        page.append(base, cursor, std::string::npos);
        const std::string span = base.substr(s.start, s.end - s.start);
        const std::size_t next = RemoveAll(page, span, spanStart);
        base = std::move(page);
        out.assign(base, 0, next);
        cursor = next;
    };
    for (;;) {
        if (oneByOne > 0) {
            const std::vector<Span> first = FindRows(base, cursor, row, end, 1);
            if (first.empty())
                break;
            --oneByOne;
            removeEverywhere(first.front());
            continue;
        }
        const std::vector<Span> spans = FindRows(base, cursor, row, end, std::string::npos);
        if (spans.empty())
            break;
        std::size_t i = 0;
        if (spans.size() > kFewRows) {
            const std::vector<std::size_t> sure = SurelyAlone(base, spans);
            std::vector<std::size_t> shared; // exact, made when first needed once removals are spent
            // Whether the first `length` bytes of span i stand nowhere else in `base`.
            auto alone = [&](std::size_t length) {
                if (sure[i] <= length)
                    return true;
                if (shared.empty() && removals >= kFewRemovals && base.size() <= kLargestSorted)
                    shared = SharedBeginnings(base, spans);
                return !shared.empty() && shared[i] < length;
            };
            for (; i < spans.size(); ++i) {
                const std::string_view span(base.data() + spans[i].start, spans[i].end - spans[i].start);
                if (!alone(span.size()))
                    break;
                const std::size_t across = i > 0 ? AcrossACut(span, row, end) : 0;
                if (across != 0 && (across == std::string::npos || !alone(across)))
                    break;
                out.append(base, cursor, spans[i].start - cursor);
                cursor = spans[i].end;
            }
            if (i == spans.size())
                break;
            if (shared.empty()) {
                ++removals;
            } else if (i < kFewRows) {
                oneByOne = nextOneByOne;
                nextOneByOne *= 2;
            } else {
                nextOneByOne = 1;
            }
        }
        removeEverywhere(spans[i]);
    }
    out.append(base, cursor, std::string::npos);
    text = std::move(out);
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
        CutEveryRow(m_strText, "<tr valign=\"top\" class=\"noPrint\">", "</tr>");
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
