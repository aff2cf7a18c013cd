// The values of the Print Options dialog and every rule it applies to them: spin ranges from the
// printer, margins snapped to the unprintable edges, Minimum, Show Defaults, the natural size,
// the aspect rules for width and height, the preview's sheet and writing the preferences. Both
// viewers use it: the control with its print modes, the desktop viewer without them.
#pragma once

#include "viewershared/PrintLayout.h"

#include <optional>
#include <string>
#include <string_view>

namespace viewer {

struct PrintOptionsValues {
    PrintSettings settings;
    bool landscape = true;
    bool printDirect = false, printSave = false, printSaveOpen = false;
};

// A value as the dialog shows it: "%3.2f".
std::string FormatInches(double value);
// The value rounded to two decimals through that text.
double RoundInches(double value);

// A number typed into one of the dialog's edits: blanks around it, a sign, digits with an
// optional point and exponent, nothing else. Empty for anything else ("", "abc", "1.2.3", "2in").
std::optional<double> ParseInchesText(std::string_view text);
// What the dialog says of an edit whose text does not parse.
inline constexpr std::string_view kEnterNumberMessage = "Please enter a number.";

enum MarginSide : int { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

struct SpinRange {
    int lower = 0, upper = 0, position = 0; // tenths of an inch
    friend bool operator==(const SpinRange&, const SpinRange&) = default;
};

class PrintOptionsModel {
public:
    // `key` is the preferences key Save writes; `printModes` says whether the three print modes
    // exist (and are written).
    PrintOptionsModel(std::string key, bool printModes);

    PrintOptionsValues values;
    PrintImage image;

    // Unprintable edges and the far limits of the printable area, in inches, from the printer.
    void ReadPrinterMetrics(const PrinterMetrics& printer);
    double Unprintable(MarginSide side) const { return m_unprintable[side]; }
    double Limit(MarginSide side) const { return m_limit[side]; }

    // The spin of a margin, of the width (left pair) and of the height (top pair).
    SpinRange MarginSpin(MarginSide side) const;
    SpinRange WidthSpin() const;
    SpinRange HeightSpin() const;

    double& Margin(MarginSide side);

    // A margin spin moved to `position` (tenths): the margin takes position / 10, but never less
    // than the side's unprintable width. Returns the text the edit shows.
    std::string SpinMargin(MarginSide side, int position);
    // Every margin to its side's unprintable width, rounded to two decimals.
    void Minimum();
    // The image's size at its own resolution, rounded to two decimals and capped at the largest
    // width and height between the margins.
    void SetNaturalSize();
    // A typed width: with the aspect kept, the height follows in proportion.
    void ChangeWidth(double width);
    // A typed height: with the aspect kept the width follows, unless that width would not fit
    // between the margins: then false and the width stays as it was.
    bool ChangeHeight(double height);
    // The aspect check flipped; turning it on recomputes the height from the width.
    void ToggleAspect();
    // The print style chosen.
    void SetStyle(int style);
    // Margins 1.00, "Image DPI", centred, no header or footer, aspect and landscape on, the print
    // modes off; width and height stay.
    void Defaults();

    bool SizeControlsShown() const { return values.settings.style == kSpecifySize; }
    bool AspectCheckShown() const {
        return values.settings.style == kSpecifySize || values.settings.style == kFitToPage;
    }

    // The sheet as the preview and the print use it: turned for a wide image with landscape on.
    bool Landscape() const { return values.landscape && image.width >= image.height; }
    PrinterMetrics SheetFor(const PrinterMetrics& portrait) const {
        return Landscape() ? portrait.Turned() : portrait;
    }
    // The preview's layout; also remembers the largest width and height between the margins.
    PrintRect Layout(const PrinterMetrics& portrait);
    double LargestWidth() const { return m_largestWidth; }
    double LargestHeight() const { return m_largestHeight; }

    // Writes the values ("Save Settings"): false when the key cannot be opened, nothing written then.
    bool Save() const;

private:
    std::string m_key;
    bool m_printModes;
    double m_unprintable[4] = {0, 0, 0, 0};
    double m_limit[4] = {8.5, 11, 8.5, 11};
    double m_largestWidth = 6.5, m_largestHeight = 9;
};

} // namespace viewer
