/*
 * Decides how files are ordered, what the output is called and which buttons are enabled, as free
 * functions that keep no state between calls. CompareItems is the base of the sorting: Rank puts
 * each text into one of four classes, equal classes compare by number or date, and NaturalCompare
 * and then the plain bytes settle what is left. ArrangeSelection looks at the first selected file
 * to choose between the fixed patent order and that comparison, and takes the output name from the
 * same file.
 */
#include "lentaramerge/MergeRules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace lentara {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Digits, a '-' in front when there is more than one character, '+' anywhere; at least one digit.
bool IsInteger(std::string_view s) {
    bool digit = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c))
            digit = true;
        else if (c == '+' || (c == '-' && i == 0 && s.size() > 1))
            continue;
        else
            return false;
    }
    return digit;
}

// One token of the natural order: a digit run or a single character.
struct Token {
    std::string_view text;
    bool digits = false;
};

// Blanks before a token are skipped, so "a 1" and "a1" give the same tokens. At the end of the
// text t.text stays empty, which is how NaturalCompare sees the end.
std::size_t NextToken(std::string_view s, std::size_t i, Token& t) {
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i >= s.size())
        return i;
    std::size_t j = i + 1;
    if (IsDigit(s[i]))
        while (j < s.size() && IsDigit(s[j]))
            ++j;
    t.text = s.substr(i, j - i);
    t.digits = IsDigit(s[i]);
    return j;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Runs with a leading zero (on either side) compare digit by digit from the left, a shorter
// prefix first; other runs by value. Zero-led runs therefore all come before the others, which
// keeps the order transitive.
int CompareRuns(std::string_view a, std::string_view b) {
    if (a.front() == '0' || b.front() == '0')
        return Sign(a.compare(b));
    // Without leading zeros the longer run is the larger number, so 9 comes before 10, and no run
    // is too long to compare.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return Sign(a.compare(b));
}

int CompareBytes(char a, char b) {
    // The cast fixes the order where plain char may be unsigned: the byte 0xE4 counts as -28 and
    // sorts before 'a'.
    const auto sa = static_cast<signed char>(a), sb = static_cast<signed char>(b);
    return (sa > sb) - (sa < sb);
}

int Rank(std::string_view s, double& number, long long& date) {
    if (s.empty())
        return 0;
    if (IsInteger(s)) {
        // The copy supplies the terminator that a view lacks. strtod stops at a later '+', so
        // "1+2" counts as 1 and ties with "1" until CompareItems looks at the text.
        number = std::strtod(std::string(s).c_str(), nullptr);
        return 1;
    }
    if (ParseDateTime(s, date))
        return 2;
    return 3;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

int Number(std::string_view s) {
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

long long DaysFromCivil(int y, int m, int d) {
    // Days since 0000-03-01 in the proleptic Gregorian calendar.
    y -= m <= 2;
    const long long era = y / 400;
    const int yoe = y - static_cast<int>(era * 400);
    // Counting months from March puts the leap day last in the year. The term (153 * month + 2) /
    // 5 gives the days before a month: April is 1 and gets 31, May is 2 and gets 61.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

bool ValidDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Splits on one separator into exactly `n` all-digit parts.
bool SplitDigits(std::string_view s, char sep, std::size_t n, std::vector<std::string_view>& parts) {
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos)
            break;
        start = p + 1;
    }
    if (parts.size() != n)
        return false;
    // An empty part fails here, as in "1-2-", and the limit of four digits keeps Number within
    // int.
    for (auto part : parts)
        if (!AllDigits(part) || part.size() > 4)
            return false;
    return true;
}

} // namespace

// The separator picks the order of the parts: 2020-03-04, 03/04/2020 and 04.03.2020 all mean 4
// March. On failure seconds is left alone.
bool ParseDateTime(std::string_view text, long long& seconds) {
    text = Trim(text);
    const std::size_t space = text.find(' ');
    std::string_view datePart = text.substr(0, space);
    std::string_view timePart =
        space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));
    std::vector<std::string_view> p;
    int y = 0, m = 0, d = 0;
    if (SplitDigits(datePart, '-', 3, p) && p[0].size() == 4)
        y = Number(p[0]), m = Number(p[1]), d = Number(p[2]);
    else if (SplitDigits(datePart, '/', 3, p) && p[2].size() == 4)
        m = Number(p[0]), d = Number(p[1]), y = Number(p[2]);
    else if (SplitDigits(datePart, '.', 3, p) && p[2].size() == 4)
        d = Number(p[0]), m = Number(p[1]), y = Number(p[2]);
    else
        return false;
    if (!ValidDate(y, m, d))
        return false;
    int hh = 0, mm = 0, ss = 0;
    if (!timePart.empty()) {
        // Each split refills p, so it holds hours and minutes whichever one succeeds. Minutes need
        // two digits: 9:05 passes and 9:5 does not.
        if (SplitDigits(timePart, ':', 3, p))
            ss = Number(p[2]);
        else if (!SplitDigits(timePart, ':', 2, p))
            return false;
        hh = Number(p[0]), mm = Number(p[1]);
        if (p[0].size() > 2 || p[1].size() != 2 || hh > 23 || mm > 59 || ss > 59)
            return false;
    }
    // The count starts at 0000-03-01, so it serves for comparing and is not Unix time.
    seconds = DaysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
    return true;
}

int NaturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    for (;;) {
        Token ta, tb;
        i = NextToken(a, i, ta);
        j = NextToken(b, j, tb);
        if (ta.text.empty() || tb.text.empty())
            return ta.text.empty() ? (tb.text.empty() ? 0 : -1) : 1;
        int c = 0;
        // Two digit runs compare as a whole. With "b9" and "b10" the b's tie and 9 against 10
        // decides.
        if (ta.digits && tb.digits)
            c = CompareRuns(ta.text, tb.text);
        else
            c = CompareBytes(ta.text.front(), tb.text.front());
        if (c != 0)
            return c;
    }
}

int CompareItems(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    double na = 0, nb = 0;
    long long da = 0, db = 0;
    const int ra = Rank(a, na, da), rb = Rank(b, nb, db);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    int c = 0;
    if (ra == 1)
        c = (na > nb) - (na < nb);
    else if (ra == 2)
        c = (da > db) - (da < db);
    // Texts of equal value still get an order: "007" and "7" are both 7, and the zero-led run
    // comes first.
    if (c == 0)
        c = NaturalCompare(a, b);
    if (c == 0) // equal but for blanks: the bytes decide, so only equal texts tie
        c = Sign(a.compare(b));
    return c;
}

std::vector<std::size_t> SortedOrder(const std::vector<std::string>& texts, bool ascending) {
    std::vector<std::size_t> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Descending order swaps the arguments, so equal texts keep their original order both ways.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return ascending ? CompareItems(texts[x], texts[y]) < 0 : CompareItems(texts[y], texts[x]) < 0;
    });
    return order;
}

bool IsPatentSectionName(std::string_view baseName) {
    for (std::string_view suffix : {"-pg1", "-drw", "-spe", "-clm"})
        if (baseName.find(suffix) != std::string_view::npos)
            return true;
    return false;
}

std::vector<std::string> ArrangePatentSections(const std::vector<std::string>& selection) {
    // Each match goes to the front, so the group searched last leads: pg1, drw, spe, clm. Within a
    // group the selection order is reversed, and an entry with none of the four endings is left
    // out.
    std::vector<std::string> list;
    for (std::string_view suffix : {"-clm.tif", "-spe.tif", "-drw.tif", "-pg1.tif"})
        for (const auto& entry : selection)
            if (entry.find(suffix) != std::string::npos)
                list.insert(list.begin(), entry);
    return list;
}

ArrangedSelection ArrangeSelection(const std::vector<std::string>& selection) {
    ArrangedSelection result;
    if (selection.empty())
        return result;
    const std::filesystem::path first(selection.front());
    std::string base = first.stem().string();
    result.patentSections = IsPatentSectionName(base);
    if (result.patentSections) {
        result.list = ArrangePatentSections(selection);
    } else {
        result.list = selection;
        std::stable_sort(result.list.begin(), result.list.end(),
                         [](const std::string& x, const std::string& y) { return CompareItems(x, y) < 0; });
    }
    // US1234-clm becomes US1234. A single file outside the patent order keeps its whole name, and
    // a name without '-' is not cut, as find returns npos.
    if (result.patentSections || selection.size() > 1)
        base = base.substr(0, base.find('-'));
    result.outputName = (first.parent_path() / (base + ".tif")).string();
    return result;
}

std::string MergeOutputName(std::string name) {
    // A match anywhere is enough, so scan.tiff stays as it is and out becomes out.tif.
    if (name.find(".tif") == std::string::npos)
        name += ".tif";
    return name;
}

std::string ResolveOutputName(std::string_view typed, const std::string& firstFile) {
    typed = Trim(typed);
    // An empty result means that no name was typed. Otherwise a relative name lands in the first
    // file's folder; no extension is added here.
    if (typed.empty())
        return {};
    const std::filesystem::path name{std::string(typed)};
    if (name.is_absolute())
        return name.string();
    return (std::filesystem::path(firstFile).parent_path() / name).string();
}

ButtonStates EnabledButtons(int itemCount, int selectedCount, bool anyChecked, bool rearranged,
                            bool patentSections) {
    ButtonStates s;
    s.move = selectedCount == 1;
    s.deleteChecked = anyChecked;
    s.mergeConvert = itemCount > 0;
    // The two sorts exclude each other through patentSections, and this one also needs a
    // selection.
    s.sortSections = selectedCount > 0 && rearranged && patentSections;
    s.sort = itemCount > 0 && rearranged && !patentSections;
    return s;
}

} // namespace lentara
