/*
 * Holds the values behind a set of print options and turns them between printer dots, inches, spin
 * positions and text. ReadPrinterMetrics must run before the margin and spin methods mean
 * anything, since they work from the unprintable and limit inches it stores. Layout likewise
 * records the largest image size, which SetNaturalSize and ChangeHeight then compare against.
 * Sizes and margins computed here are rounded through their two-decimal text, so the number kept
 * equals the number shown, and Save writes that same text to the current user's settings.
 */
#include "viewershared/PrintOptionsModel.h"

#include "settings/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace viewer {

std::string FormatInches(double value) {
    // Infinity and NaN become 0 here because the clamp below would let NaN through and it would
    // print as letters.
    if (!std::isfinite(value))
        value = 0;
    char text[64];
    // The clamp bounds the length: the longest result, "-1000000000.00", fits easily in the
    // buffer.
    std::snprintf(text, sizeof text, "%3.2f", std::clamp(value, -1e9, 1e9));
    return text;
}

// Rounds by printing and reading back, so 8.4967 becomes exactly the number that "8.50" reads as.
double RoundInches(double value) {
    return settings::ReadLeadingNumber(FormatInches(value));
}

std::optional<double> ParseInchesText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // The sign is taken off by hand because from_chars does not accept a leading plus. A second
    // sign then fails the digit test below.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits and a point first: from_chars alone would take "inf", "nan" and hex forms.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A lone "." passes the first-character test but fails here, as does a number too large for a
    // double.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

namespace {
int Tenths(double inches) {
    // The cast drops the rest, so 1.25 inches gives 12. Clamping first keeps the value within int,
    // where an out-of-range cast would be undefined.
    return static_cast<int>(std::clamp(inches * 10, -1e8, 1e8));
}
int Hundredths(double inches) {
    return static_cast<int>(std::clamp(inches * 100, -1e8, 1e8));
}
// Builds the range in tenths of an inch. With 0.25 unprintable, a limit of 8.25 and a value of
// 1.0, it gives 25 / 10 = 2, (825 - 25) / 10 = 80 and 10.
SpinRange Spin(double unprintable, double limit, double value) {
    return {Hundredths(unprintable) / 10, (Hundredths(limit) - Hundredths(unprintable)) / 10, Tenths(value)};
}
} // namespace

PrintOptionsModel::PrintOptionsModel(std::string key, bool printModes)
    : m_key(std::move(key)), m_printModes(printModes) {}

// Converts printer dots to inches for each side. An offset of 75 dots and a printable width of
// 2400 at 300 dpi give a left unprintable part of 0.25 and a limit of 8.25. Each limit includes
// its own side's unprintable part, which Spin subtracts again.
void PrintOptionsModel::ReadPrinterMetrics(const PrinterMetrics& p) {
    // A resolution below 1 is replaced by 300, which also keeps the divisions below away from
    // zero.
    const double dpiX = p.dpiX >= 1 ? p.dpiX : 300, dpiY = p.dpiY >= 1 ? p.dpiY : 300;
    m_unprintable[kLeft] = p.offsetX / dpiX;
    m_limit[kLeft] = m_unprintable[kLeft] + p.printableWidth / dpiX;
    m_unprintable[kRight] = p.RightUnprintable() / dpiX;
    m_limit[kRight] = m_unprintable[kRight] + p.printableWidth / dpiX;
    m_unprintable[kTop] = p.offsetY / dpiY;
    m_limit[kTop] = m_unprintable[kTop] + p.printableHeight / dpiY;
    m_unprintable[kBottom] = p.BottomUnprintable() / dpiY;
    m_limit[kBottom] = m_unprintable[kBottom] + p.printableHeight / dpiY;
}

// Returns a reference into the settings, so callers can write the margin through it. A side other
// than left, top or right selects the bottom one.
double& PrintOptionsModel::Margin(MarginSide side) {
    PrintSettings& s = values.settings;
    switch (side) {
    case kLeft:
        return s.leftMargin;
    case kTop:
        return s.topMargin;
    case kRight:
        return s.rightMargin;
    default:
        return s.bottomMargin;
    }
}

SpinRange PrintOptionsModel::MarginSpin(MarginSide side) const {
    // The const_cast only reuses the side lookup; the margin is read through it and not changed.
    return Spin(m_unprintable[side], m_limit[side], const_cast<PrintOptionsModel*>(this)->Margin(side));
}

SpinRange PrintOptionsModel::WidthSpin() const {
    return Spin(m_unprintable[kLeft], m_limit[kLeft], values.settings.widthSize);
}

SpinRange PrintOptionsModel::HeightSpin() const {
    return Spin(m_unprintable[kTop], m_limit[kTop], values.settings.heightSize);
}

// Takes a position in tenths of an inch and returns the text to show for the margin actually
// stored, which may differ from the one asked for.
std::string PrintOptionsModel::SpinMargin(MarginSide side, int position) {
    double& margin = Margin(side);
    // Going through text removes binary noise: 3 * 0.1 is slightly above 0.3, but "0.30" reads
    // back as 0.3.
    margin = settings::ReadLeadingNumber(FormatInches(position * 0.1));
    // A margin inside the unprintable strip is raised to its edge: position 2 with 0.25
    // unprintable ends as 0.25.
    if (m_unprintable[side] > margin)
        margin = RoundInches(m_unprintable[side]);
    return FormatInches(margin);
}

void PrintOptionsModel::Minimum() {
    for (MarginSide side : {kLeft, kTop, kRight, kBottom})
        Margin(side) = RoundInches(m_unprintable[side]);
}

// Sets the size at which the image prints at its own resolution: 2550 pixels at an effective 300
// per inch give 8.50. Each side is capped separately, so capping one can change the proportions.
void PrintOptionsModel::SetNaturalSize() {
    PrintSettings& s = values.settings;
    s.widthSize = RoundInches(static_cast<double>(image.width) / EffectiveResolution(image.xResolution));
    s.heightSize = RoundInches(static_cast<double>(image.height) / EffectiveResolution(image.yResolution));
    if (s.widthSize >= m_largestWidth)
        s.widthSize = m_largestWidth;
    if (s.heightSize >= m_largestHeight)
        s.heightSize = m_largestHeight;
}

// With the aspect kept, the height follows the width: a 1000 by 500 image set to 4 inches wide
// becomes 2 inches high. The test for a positive image width prevents division by zero.
void PrintOptionsModel::ChangeWidth(double width) {
    PrintSettings& s = values.settings;
    s.widthSize = width;
    if (s.maintainAspect && image.width > 0)
        s.heightSize = RoundInches(width * image.height / image.width);
}

// Mirrors ChangeWidth but can refuse. When the matching width would reach the largest width it
// returns false, with the new height already stored and the old width kept.
bool PrintOptionsModel::ChangeHeight(double height) {
    PrintSettings& s = values.settings;
    s.heightSize = height;
    if (s.maintainAspect && image.height > 0) {
        const double width = RoundInches(height * image.width / image.height);
        if (width >= m_largestWidth)
            return false;
        s.widthSize = width;
    }
    return true;
}

// Switching the aspect on takes the current width as the master and recomputes the height;
// switching it off leaves both sizes alone.
void PrintOptionsModel::ToggleAspect() {
    values.settings.maintainAspect = !values.settings.maintainAspect;
    if (values.settings.maintainAspect)
        ChangeWidth(values.settings.widthSize);
}

void PrintOptionsModel::SetStyle(int style) {
    // The range test relies on the style constants running from kFitToPage up to kSpecifySize.
    values.settings.style = style >= kFitToPage && style <= kSpecifySize ? style : kImageDpi;
    if (style == kSpecifySize)
        SetNaturalSize();
}

// Resets values in memory only; nothing is stored until Save. Width and height sizes are left as
// they are.
void PrintOptionsModel::Defaults() {
    PrintSettings& s = values.settings;
    s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = 1.0;
    s.style = kImageDpi;
    s.horzAlign = s.vertAlign = 1;
    s.headerFileName = s.headerUrlName = s.headerImageInfo = s.headerPrintInfo = false;
    s.footerPageNum = s.footerDate = false;
    s.maintainAspect = true;
    values.landscape = true;
    if (m_printModes)
        values.printDirect = values.printSave = values.printSaveOpen = false;
}

// Takes the metrics of the upright sheet and lets SheetFor pick the sheet to lay out on. Call it
// again after a change of printer, image or orientation, or the size caps will be those of the
// earlier layout.
PrintRect PrintOptionsModel::Layout(const PrinterMetrics& portrait) {
    PrintRect r = ComputeImageRect(SheetFor(portrait), values.settings, image);
    m_largestWidth = r.largestWidth;
    m_largestHeight = r.largestHeight;
    return r;
}

// Returns true only if the key opened and every value was written.
bool PrintOptionsModel::Save() const {
    settings::Key key;
    if (settings::Key::Open(settings::Hive::CurrentUser, m_key, key) != settings::Status::Ok)
        return false;
    const PrintSettings& s = values.settings;
    auto yes = [](bool on) { return on ? "Yes" : "No"; };
    static constexpr const char* kVert[] = {"Top", "Center", "Bottom"};
    static constexpr const char* kHorz[] = {"Left", "Center", "Right"};
    // The style indexes the name table below, so an out-of-range value is replaced first; the
    // alignments are clamped for the same reason.
    const int style = s.style >= kFitToPage && s.style <= kSpecifySize ? s.style : kImageDpi;
    std::vector<std::pair<std::string, std::string>> out = {
        {"Print_Style", std::string(kPrintStyleNames[style])},
        {"H_FileName", yes(s.headerFileName)},
        {"H_URLName", yes(s.headerUrlName)},
        {"H_PrintInfo", yes(s.headerPrintInfo)},
        {"H_ImageInfo", yes(s.headerImageInfo)},
        {"F_PageNum", yes(s.footerPageNum)},
        {"F_Date", yes(s.footerDate)},
        {"Maintain_AR", yes(s.maintainAspect)},
        {"Mode_Landscape", yes(values.landscape)},
        {"Top_Margin", FormatInches(s.topMargin)},
        {"Bottom_Margin", FormatInches(s.bottomMargin)},
        {"Left_Margin", FormatInches(s.leftMargin)},
        {"Right_Margin", FormatInches(s.rightMargin)},
        {"Vert_Align", kVert[std::clamp(s.vertAlign, 0, 2)]},
        {"Horz_Align", kHorz[std::clamp(s.horzAlign, 0, 2)]},
    };
    if (m_printModes) {
        out.push_back({"PRINT_Direct", yes(values.printDirect)});
        out.push_back({"PRINT_SAVE", yes(values.printSave)});
        out.push_back({"PRINT_SAVE_OPEN", yes(values.printSaveOpen)});
    }
    // The sizes are written only for this style, so under other styles this call leaves any stored
    // sizes untouched.
    if (style == kSpecifySize) {
        out.push_back({"Width_Size", FormatInches(s.widthSize)});
        out.push_back({"Height_Size", FormatInches(s.heightSize)});
    }
    // SetString stands before "&& ok", so one failed write does not stop the later values from
    // being written.
    bool ok = true;
    for (const auto& [name, value] : out)
        ok = key.SetString(name, value) == settings::Status::Ok && ok;
    return ok;
}

} // namespace viewer
