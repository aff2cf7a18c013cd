/*
 * Cuts values out of the image server's pages by plain text search and turns the list of sections
 * into page ranges. The number and key readers share one path: Between finds the text between two
 * markers, then NumberBetween or Checked accepts or refuses it, and the status says which step
 * failed. ParseSections has to run before FindSectionRange, which writes first and last pages into
 * the records of that table and calls the caller's fetch function for a first page it does not
 * know yet.
 */
#include "imagepages/ImagePages.h"

#include "offices/PageCount.h"

#include <algorithm>
#include <charconv>

namespace imagepages {

namespace {

// Plain ASCII ranges, unlike isalnum, do not depend on the locale, and a char with a negative
// value is simply refused.
bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool LettersAndDigits(std::string_view text) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), IsLetterOrDigit);
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The text between `open` and the next `close` after it.
TextField Between(std::string_view page, std::string_view open, std::string_view close) {
    TextField out;
    const size_t start = page.find(open);
    if (start == std::string_view::npos)
        return out;
    const size_t from = start + open.size();
    // The search starts behind the opening marker, so a closing marker earlier on the page cannot
    // match.
    const size_t end = page.find(close, from);
    if (end == std::string_view::npos) {
        out.status = ReadStatus::NoCloseMarker;
        return out;
    }
    out.status = ReadStatus::Ok;
    out.value = std::string(page.substr(from, end - from));
    return out;
}

NumberField NumberBetween(std::string_view page, std::string_view open, std::string_view close, int low,
                          int high) {
    const TextField text = Between(page, open, close);
    NumberField out;
    out.status = text.status;
    if (text.status != ReadStatus::Ok)
        return out;
    // `digits` points into text.value, so `text` has to outlive it.
    const std::string_view digits = TrimBlanks(text.value);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars alone would take "-3" and would stop quietly at the "a" of "12abc"; AllDigits
    // refuses both, and `ec` catches a number too large for int.
    if (!AllDigits(digits) || ec != std::errc() || end != digits.data() + digits.size() || value < low ||
        value > high) {
        out.status = ReadStatus::BadValue;
        return out;
    }
    out.value = value;
    return out;
}

// A missing-marker status passes through unchanged. A refused value is cleared, so its text cannot
// reach an address by way of a caller that ignores the status.
TextField Checked(TextField field) {
    if (field.status == ReadStatus::Ok && !LettersAndDigits(field.value)) {
        field.status = ReadStatus::BadValue;
        field.value.clear();
    }
    return field;
}

} // namespace

NumberField ReadNumPages(std::string_view page) {
    return NumberBetween(page, "<!-- NumPages=", " -->", 1, offices::kMaxPageCount);
}

NumberField ReadPageNum(std::string_view page, int pageCount) {
    return NumberBetween(page, "<!-- PageNum=", " -->", 1, pageCount);
}

TextField ReadIdKey(std::string_view page) {
    return Checked(Between(page, "IDKey value=\"", "\">"));
}

TextField ReadImageDocId(std::string_view page) {
    return Checked(Between(page, "docid=", "&"));
}

TextField ReadApplicationKey(std::string_view page) {
    TextField field = Between(page, "idkey=", ">");
    if (field.status == ReadStatus::Ok) {
        // Only spaces are dropped here; a tab at the end stays and makes Checked refuse the key.
        while (!field.value.empty() && field.value.back() == ' ')
            field.value.pop_back();
    }
    return Checked(std::move(field));
}

TextField ReadApplicationImageBase(std::string_view page, std::string_view domain) {
    TextField out;
    const std::string marker = "." + std::string(domain) + ":80/.aiw?";
    const size_t at = page.find(marker);
    if (domain.empty() || at == std::string_view::npos)
        return out;
    size_t begin = at;
    while (begin > 0 && (IsLetterOrDigit(page[begin - 1]) || page[begin - 1] == '-'))
        --begin;
    if (begin == at) {
        out.status = ReadStatus::BadValue;
        return out;
    }
    out.status = ReadStatus::Ok;
    out.value = "http://" + std::string(page.substr(begin, at - begin)) + marker;
    return out;
}

std::string MakeImageDocId(std::string_view number) {
    std::string s(number);
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    std::string prefix;
    for (const char* candidate : {"D", "PP", "RE", "T", "H"}) {
        if (s.rfind(candidate, 0) == 0) {
            prefix = candidate;
            break;
        }
    }
    // What follows the prefix must be digits, so "RE" alone and "5146634a" both give an empty id.
    std::string digits = s.substr(prefix.size());
    if (!AllDigits(digits))
        return {};
    // The length counts the prefix too: "RE12300" has seven characters and gets one zero, giving
    // "RE012300".
    if (s.size() < 8)
        digits.insert(0, 8 - s.size(), '0');
    return prefix + digits;
}

int ImageHostFor(std::string_view docId) {
    if (docId.size() < 2)
        return 0;
    const std::string_view tail = docId.substr(docId.size() - 2);
    if (!AllDigits(tail))
        return 0;
    return (tail[0] - '0') * 10 + (tail[1] - '0') < 50 ? 1 : 2;
}

std::optional<size_t> SectionTable::Find(std::string_view name) const {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].m_strName == name)
            return i;
    }
    return std::nullopt;
}

SectionTable ParseSections(std::string_view page) {
    SectionTable table;
    int count = 1;
    for (const char* word : {kDrawings, kSpecifications, kClaims}) {
        // The words are looked for on the whole page, not just in titles, so one standing
        // elsewhere raises the count and the loop below then expects a further section.
        if (page.find(word) != std::string_view::npos)
            ++count;
    }
    for (int i = 1; i <= count; ++i) {
        const TextField title = Between(page, "SectionNum=" + std::to_string(i), "</b>");
        if (title.status != ReadStatus::Ok) {
            table.status = title.status;
            table.failedSection = i;
            return table;
        }
        SectionRecord record;
        record.m_nSection = i;
        // The text also holds the rest of the link tag in front of the title, hence a search and
        // not a comparison.
        if (title.value.find(kFrontPage) != std::string::npos)
            record.m_strName = kFrontPage;
        for (const char* word : {kDrawings, kSpecifications, kClaims}) {
            if (title.value.find(word) != std::string::npos) {
                record.m_strName = word;
                break;
            }
        }
        if (i == count)
            record.m_nLastSection = i;
        table.records.push_back(std::move(record));
    }
    return table;
}

namespace {

RangeStatus EnsureFirstPage(SectionRecord& record, int pageCount, const SectionPageFetch& fetch) {
    // The front page is settled without a fetch.
    if (record.m_strName == kFrontPage) {
        record.m_nFirstPage = 1;
        record.m_bFirstPageKnown = 1;
        return RangeStatus::Ok;
    }
    if (record.m_bFirstPageKnown)
        return RangeStatus::Ok;
    // An empty function counts as a failed fetch, since calling it would throw.
    const std::optional<std::string> body = fetch ? fetch(record.m_nSection) : std::nullopt;
    if (!body)
        return RangeStatus::FetchFailed;
    const NumberField first = ReadPageNum(*body, pageCount);
    switch (first.status) {
    case ReadStatus::Ok:
        break;
    case ReadStatus::NoOpenMarker:
        return RangeStatus::NoPageNum;
    case ReadStatus::NoCloseMarker:
        return RangeStatus::NoPageNumEnd;
    case ReadStatus::BadValue:
        return RangeStatus::BadPageNumber;
    }
    record.m_nFirstPage = first.value;
    record.m_bFirstPageKnown = 1;
    return RangeStatus::Ok;
}

} // namespace

RangeStatus FindSectionRange(SectionTable& table, size_t position, int pageCount,
                             const SectionPageFetch& fetch) {
    // A page count below 1 gets this answer too, so the ranges below have at least one page to
    // work with.
    if (position >= table.records.size() || pageCount < 1)
        return RangeStatus::NoSuchRecord;
    if (RangeStatus status = EnsureFirstPage(table.records[position], pageCount, fetch);
        status != RangeStatus::Ok)
        return status;
    SectionRecord& record = table.records[position];
    if (record.m_nLastSection == record.m_nSection || position + 1 >= table.records.size()) {
        record.m_nLastPage = pageCount;
        return RangeStatus::Ok;
    }
    SectionRecord& next = table.records[position + 1];
    if (RangeStatus status = EnsureFirstPage(next, pageCount, fetch); status != RangeStatus::Ok)
        return status;
    // With nine pages, first pages 3 and 6 give 3 to 5, 4 and 4 give 4 to 4, and 7 and 5 give 7 to
    // 9.
    if (record.m_nFirstPage > next.m_nFirstPage)
        record.m_nLastPage = pageCount;
    else
        record.m_nLastPage = std::max(next.m_nFirstPage - 1, record.m_nFirstPage);
    return RangeStatus::Ok;
}

} // namespace imagepages
