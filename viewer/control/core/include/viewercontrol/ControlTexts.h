// Texts of the viewer control: status lines and the fixed texts of its messages and dialogs.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

// "Page 2 of 3": local paging.
std::string PageOfText(int page, int count);
// "Page 1 / 3": a whole document loaded with several pages.
std::string PageSlashText(int page, int count);
// "Image 1/1": a whole document loaded with one page.
std::string ImageText(int index, int count);
// The text of a control created after its document arrived: "Showing 1/1" below two pages,
// else "Page 1/3".
std::string CreatedText(int index, int imageCount, int pageCount);

inline constexpr std::string_view kContacting = "Contacting";
inline constexpr std::string_view kReady = "Ready";

extern const std::string_view kHowToText;
extern const std::string_view kHitCountWarning;
extern const std::string_view kHitCountExplanation;
extern const std::string_view kHitCountReset;

// The Customize Toolbar dialog's check boxes: number, label and help line, in the dialog's order
// (the flag index of ToolbarFlags for each).
struct ToolbarHelpLine {
    int flag;
    const char* number;
    const char* help;
};
extern const ToolbarHelpLine kToolbarHelpLines[10];

// The lines of the "NEW in this Version.." dialog.
extern const std::string_view kNewFeatureLines[10];

// The maker's web site, shown by the About dialog as a link.
inline constexpr std::string_view kMakerWebSite = "https://www.palomet.example/sorvia";

} // namespace viewer
