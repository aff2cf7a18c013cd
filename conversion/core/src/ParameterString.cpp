/*
 * Turns a string of "key=value;" items into a ParsedJob. The parser cuts the string at each ";",
 * matches the key without regard to case and stores the value, mostly as text that later steps
 * convert with NumericValue and WholeNumber. Unknown items are skipped, except where they look
 * like the tail of a path that held a ";". A missing path or field that cannot be done without
 * ends the parse with a code in `result`, and the job then holds only what was read up to there.
 * When a key is repeated, the later item overwrites the earlier one.
 */
#include "conversion/ParameterString.h"

#include "ascii/Ascii.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

namespace raskel {

namespace {

bool IsSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The keys in the order they are tried; the first match wins.
enum class Key {
    In,
    Out,
    Test,
    Format,
    Save,
    Size,
    Canvas,
    Res,
    Crop,
    Rotate,
    Invert,
    Flip,
    Mirror,
    Text,
    Move,
    Font,
    MultiText,
    Image,
    First,
    Colors,
    Dither,
    Pages,
    DeletePage,
    None
};

// Names must be in lower case here, because MatchKey lowers only the item's side of the
// comparison.
struct KeyName {
    std::string_view name; // without "="
    Key key;
};

constexpr std::array<KeyName, 23> kKeys{{
    {"in", Key::In},
    {"out", Key::Out},
    {"test", Key::Test},
    {"format", Key::Format},
    {"save", Key::Save},
    {"size", Key::Size},
    {"canvas", Key::Canvas},
    {"res", Key::Res},
    {"crop", Key::Crop},
    {"rotate", Key::Rotate},
    {"invert", Key::Invert},
    {"flip", Key::Flip},
    {"mirror", Key::Mirror},
    {"text", Key::Text},
    {"move", Key::Move},
    {"font", Key::Font},
    {"multitext", Key::MultiText},
    {"image", Key::Image},
    {"first", Key::First},
    {"colors", Key::Colors},
    {"dither", Key::Dither},
    {"pages", Key::Pages},
    {"deletepg", Key::DeletePage},
}};

// Matches "key=" at the start of `item`, any case; `value` receives the rest.
Key MatchKey(std::string_view item, std::string_view& value) {
    for (const KeyName& k : kKeys) {
        // The size test keeps the index in range, and the "=" must follow the name directly. Thus
        // "text" cannot match "multitext=..." and "out =b" matches nothing.
        if (item.size() <= k.name.size() || item[k.name.size()] != '=')
            continue;
        bool same = true;
        for (std::size_t i = 0; i < k.name.size() && same; ++i)
            same = ascii::ToLower(item[i]) == k.name[i];
        if (same) {
            value = item.substr(k.name.size() + 1);
            return k.key;
        }
    }
    return Key::None;
}

// An item of the shape "name=value", the name made of letters, digits and "_" and perhaps blanks
// before the "=" ("rotat=90", "format =tif/14"): an unknown item, ignored like any other, and not
// the rest of a path cut at a ";" (which holds a "/", "." or the like before any "=").
bool LooksLikeItem(std::string_view item) {
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos)
        return false;
    // Blanks before the "=" are dropped, but one inside the name is not allowed. "rotat=90"
    // passes, while "b.tif" has no "=" and "x/y=1" has a "/" in its head, so both fail.
    std::string_view head = item.substr(0, eq);
    while (!head.empty() && head.back() == ' ')
        head.remove_suffix(1);
    if (head.empty())
        return false;
    for (char c : head)
        if (!(IsDigit(c) || c == '_' || (ascii::ToLower(c) >= 'a' && ascii::ToLower(c) <= 'z')))
            return false;
    return true;
}

bool IsPathKey(Key key) {
    return key == Key::In || key == Key::Out || key == Key::MultiText || key == Key::Image;
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    return std::string(ascii::Trim(text, " "));
}

std::string Lower(std::string_view text) {
    return ascii::Lower(text);
}

// With a count of 2, "a/b/c" gives "a" and "b/c"; with 3, a lone "a" gives "a" and two empty
// fields. Callers can therefore index up to count - 1 without a check.
std::vector<std::string> SplitFields(std::string_view text, std::size_t count) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (fields.size() + 1 < count) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos)
            break;
        fields.emplace_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    fields.emplace_back(text.substr(start));
    while (fields.size() < count)
        fields.emplace_back();
    return fields;
}

// Reads in two passes: the characters are gathered into a clean mantissa and a separate exponent,
// then the range is judged before the library converts them. For "-1.5 e2x" the mantissa is "1.5",
// the exponent 2 and the result -150; the "x" ends the reading.
double NumericValue(std::string_view text) {
    // Collect sign, mantissa and exponent into a compact buffer, skipping blanks wherever they
    // stand, then convert it locale-independently.
    std::string mantissa;
    // The sign is kept apart because std::from_chars does not accept a leading "+".
    bool negative = false;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && IsSkipped(text[i]))
            ++i;
    };
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // Skipped characters do not end a number, so "2 5" reads as 25.
        if (IsSkipped(c))
            continue;
        if (IsDigit(c)) {
            digits = true;
            mantissa.push_back(c);
        } else if (c == '.' && !point) {
            point = true;
            mantissa.push_back(c);
        } else {
            break;
        }
    }
    if (!digits)
        return 0;

    // Exponent: "E" or "e", optional sign, at least one digit; clamped far beyond any double.
    long exponent = 0;
    skip();
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        // A second index looks ahead, and an "E" without digits after it leaves the exponent at 0,
        // so "5E" is simply 5.
        std::size_t j = i + 1;
        auto skipAt = [&] {
            while (j < text.size() && IsSkipped(text[j]))
                ++j;
        };
        skipAt();
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            expNegative = text[j] == '-';
            ++j;
        }
        bool expDigits = false;
        for (; j < text.size(); ++j) {
            char c = text[j];
            if (IsSkipped(c))
                continue;
            if (!IsDigit(c))
                break;
            expDigits = true;
            // Further digits are read but no longer added once the value reaches 100000, which
            // keeps it below a million and free of overflow.
            if (exponent < 100000)
                exponent = exponent * 10 + (c - '0');
        }
        if (expDigits && expNegative)
            exponent = -exponent;
    }

    // Decimal magnitude of the mantissa: position of its first non-zero digit relative to the point.
    long leadingPosition = 0;
    {
        // The position is that of the first non-zero digit when the number is written as 0.d times
        // a power of ten. "12.5" gives 2, and "0.05" gives -(3 - 1 - 1) = -1.
        std::size_t dot = mantissa.find('.');
        std::size_t intDigits = dot == std::string::npos ? mantissa.size() : dot;
        std::size_t firstNonZero = mantissa.find_first_not_of("0.");
        if (firstNonZero == std::string::npos)
            return 0; // all zeros
        if (firstNonZero < intDigits)
            leadingPosition = static_cast<long>(intDigits - firstNonZero);
        else
            leadingPosition = -static_cast<long>(firstNonZero - intDigits - 1);
    }
    long magnitude = leadingPosition + exponent;
    // The largest double, about 1.8e308, has magnitude 309 on this scale, so only values surely
    // too large are clamped here. Borderline ones go on to the conversion.
    if (magnitude > DBL_MAX_10_EXP + 1)
        return negative ? -DBL_MAX : DBL_MAX;
    if (magnitude < DBL_MIN_10_EXP - 20)
        return 0;

    std::string buffer = mantissa + "e" + std::to_string(exponent);
    double value = 0;
    auto [ptr, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ptr;
    // On a range error from_chars leaves `value` unchanged and does not tell which end was passed,
    // so the magnitude decides between the largest double and 0.
    if (ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? DBL_MAX : 0;
    else if (ec != std::errc())
        value = 0;
    if (std::isinf(value))
        value = DBL_MAX;
    return negative ? -value : value;
}

std::int32_t WholeNumber(double value) {
    // 2.5 becomes 2 and 3.5 becomes 4.
    double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    // Written as a negated comparison so that a NaN, which fails every ordered comparison, also
    // ends here and never reaches the cast.
    if (!(rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

ParsedJob ParseParameterString(std::string_view parameters, const PageCounter& countPages) {
    ParsedJob job;
    std::string whole = TrimBlanks(parameters);
    std::string_view rest = whole;
    if (!rest.empty() && rest.front() == '"') {
        // The first and the last character go, whatever the last one is.
        rest = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : std::string_view{};
    }

    Key previous = Key::None;
    std::size_t start = 0;
    // The bound is inclusive so that an empty last item is still visited. After the last item
    // `start` is one past the size, which ends the loop.
    while (start <= rest.size()) {
        std::size_t end = rest.find(';', start);
        if (end == std::string_view::npos)
            end = rest.size();
        std::string_view item = rest.substr(start, end - start);
        start = end + 1;
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);

        std::string_view value;
        Key key = MatchKey(item, value);
        if (key == Key::None) {
            // A ";" cannot be escaped, so a path holding one arrives cut in two: the rest of it
            // follows the path item as an item of its own. Refuse rather than write elsewhere.
            if (IsPathKey(previous) && !TrimBlanks(item).empty() && !LooksLikeItem(item)) {
                job.result = kPathHoldsSemicolon;
                return job;
            }
            // Blank items leave `previous` alone, so in "in=a;;b.tif" the tail is still linked to
            // its path. An ignored item breaks that link.
            if (!TrimBlanks(item).empty())
                previous = Key::None;
            continue;
        }
        previous = key;

        switch (key) {
        case Key::In:
            job.input = TrimBlanks(value);
            if (job.input.empty()) {
                job.result = kNoInput;
                return job;
            }
            // Calling an empty std::function would throw, hence the test.
            job.inputPageCount = countPages ? countPages(job.input) : 0;
            break;
        case Key::Out:
            job.output = TrimBlanks(value);
            if (job.output.empty()) {
                job.result = kNoOutput;
                return job;
            }
            break;
        case Key::Test:
            job.test = NumericValue(value);
            break;
        case Key::Format: {
            auto f = SplitFields(value, 2);
            job.formatType = f[0];
            // The last field keeps further slashes, so it is cut at the first one: "tif/14/x"
            // stores "tif" and "14". Size, canvas, crop and move do the same with their last
            // field.
            job.formatParameter = TrimBlanks(std::string_view(f[1]).substr(0, f[1].find('/')));
            break;
        }
        case Key::Save:
            job.save = NumericValue(value);
            break;
        case Key::Size: {
            auto f = SplitFields(value, 2);
            job.sizeWidth = f[0];
            job.sizeHeight = f[1].substr(0, f[1].find('/'));
            break;
        }
        case Key::Canvas: {
            auto f = SplitFields(value, 3);
            job.canvasWidth = f[0];
            job.canvasHeight = f[1];
            job.canvasBlack = f[2].substr(0, f[2].find('/'));
            break;
        }
        case Key::Res: {
            // Lowered so that "X" separates as well. The "/" is tried only when there is no "x",
            // so "300x200" and "300/200" read alike.
            std::string lowered = Lower(value);
            std::size_t cut = lowered.find('x');
            if (cut == std::string::npos)
                cut = lowered.find('/');
            if (cut == std::string::npos) {
                job.resolutionX = lowered;
                job.resolutionY.clear();
            } else {
                job.resolutionX = lowered.substr(0, cut);
                job.resolutionY = lowered.substr(cut + 1);
            }
            // A vertical value that is missing or zero takes the horizontal one: "300" means 300
            // both ways.
            if (NumericValue(job.resolutionY) == 0)
                job.resolutionY = job.resolutionX;
            break;
        }
        case Key::Crop: {
            auto f = SplitFields(value, 4);
            job.cropLeft = f[0];
            job.cropTop = f[1];
            job.cropRight = f[2];
            job.cropBottom = f[3].substr(0, f[3].find('/'));
            break;
        }
        case Key::Rotate:
            job.rotation = NumericValue(value);
            break;
        case Key::Invert:
            job.invert = NumericValue(value);
            break;
        case Key::Flip:
            job.flip = NumericValue(value);
            break;
        case Key::Mirror:
            job.mirror = NumericValue(value);
            break;
        case Key::Text: {
            // At most four fields, so the text itself may hold "/"; no padding here.
            std::vector<std::string> f;
            std::size_t s = 0;
            // Cuts at the first three slashes only, so "1/2/0/a/b" has the text "a/b". Padding
            // would hide missing fields, which have to be reported below.
            while (f.size() < 3) {
                std::size_t slash = value.find('/', s);
                if (slash == std::string_view::npos)
                    break;
                f.emplace_back(value.substr(s, slash - s));
                s = slash + 1;
            }
            f.emplace_back(value.substr(s));
            if (f.size() < 4) {
                job.result = kTextFieldsMissing;
                return job;
            }
            job.textPosition = f[0];
            job.textAlignment = f[1];
            job.textMode = f[2];
            job.text = f[3];
            break;
        }
        case Key::Move: {
            auto f = SplitFields(value, 2);
            job.moveLeft = f[0];
            job.moveTop = f[1].substr(0, f[1].find('/'));
            break;
        }
        case Key::Font:
            job.font = TrimBlanks(value);
            break;
        case Key::MultiText:
            job.multitext = TrimBlanks(value);
            break;
        case Key::Image: {
            // The path is the last of four fields and keeps its own slashes: "0/0/1//tmp/a.tif"
            // gives "/tmp/a.tif".
            auto f = SplitFields(value, 4);
            if (TrimBlanks(f[3]).empty()) {
                job.result = kOverlayFileMissing;
                return job;
            }
            job.overlayLeft = f[0];
            job.overlayTop = f[1];
            job.overlayMethod = f[2];
            job.overlayFile = f[3];
            break;
        }
        case Key::First:
            job.firstOnly = NumericValue(value);
            // Lets later code tell "first=0" from no "first" at all, since both leave the number
            // at 0.
            job.firstGiven = true;
            break;
        case Key::Colors:
            job.colors = NumericValue(value);
            break;
        case Key::Dither:
            job.dither = NumericValue(value);
            break;
        case Key::Pages: {
            std::string v(value);
            // The added dash lets one page and a range share the same split. "3" becomes "3-",
            // whose empty end reads as 0 and takes the start, so the range is 3 to 3; "2-5" stays
            // as given.
            if (v.find('-') == std::string::npos)
                v += '-';
            std::size_t dash = v.find('-');
            job.pageFirst = v.substr(0, dash);
            job.pageLast = v.substr(dash + 1);
            if (NumericValue(job.pageFirst) > 0 && NumericValue(job.pageLast) == 0)
                job.pageLast = job.pageFirst;
            break;
        }
        case Key::DeletePage: {
            std::int32_t n = WholeNumber(NumericValue(value));
            // The page is stored counting from 0, so 3 becomes 2. Both 0 and 1 give the first
            // page, and a negative number gives -1, the value the field has when no page is named.
            job.skippedPage = n >= 1 ? n - 1 : (n == 0 ? 0 : -1);
            break;
        }
        case Key::None:
            break;
        }
    }
    return job;
}

} // namespace raskel
