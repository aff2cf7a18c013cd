// Texts and small decisions of the main window that need no window: pane texts, the name of
// the office in front, the message for a file that cannot be opened.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace shellui {

// Pane 0 at start and whenever a menu closes.
inline constexpr std::string_view kReadyText = "Ready";
// Pane 2 while no animation plays; also the text that sizes the pane.
inline constexpr std::string_view kIdleAnimationText = "Idle   ";
// The text that sizes pane 3 and that it shows until the first idle update.
inline constexpr std::string_view kOfficePaneText = "Hit Count:123456";
// The text that sizes pane 1 and that it shows until a page writes it: "Idle" and 109 blanks.
std::string MessagePaneText();

// What a click on the title-bar close button says (only Exit closes the program), as a box,
// and while a search or download runs, in the message pane.
inline constexpr std::string_view kCloseBoxText =
    "Brevant closes only through Exit: choose Exit in the menu bar to close Brevant.";
inline constexpr std::string_view kCloseBoxBusyText =
    "Brevant closes only through Exit, once the search or download has ended.";

// The longest title line pane 0 is sized to show whole (the result-paging line at the EPO's
// limit of 500 hits); a longer title widens the pane when it is written.
inline constexpr std::string_view kTitleSizingText = "Currently Displaying Results: 486 -- 500 out of 500";

// Widths of the four panes for a bar whose panes may share `available` pixels (the bar less its
// grip). Panes 2 and 3 get what their texts need; pane 0 gets what the title line needs, pane 1
// what its sizing text needs, and pane 0 takes any room beyond both. When the bar is too narrow
// for both, pane 1 gives way first, down to `messageMinimum`, then both shrink alike.
struct PaneWidths {
    int title, message, animation, office;
};
PaneWidths LayOutPanes(int available, int titleNeed, int messageNeed, int messageMinimum, int animationNeed,
                       int officeNeed);

// "EPO", "DEPATIS", "CIPO" or "USPTO" for the tab indices 0 to 3; empty for any other value.
std::string OfficeName(int office);

// The text shown when the desktop cannot open `path`: the PDF reader text when the path
// contains ".pdf", else the TIFF viewer text when it contains ".tif" (both case-sensitive),
// else a general text naming the file.
std::string OpenFailureMessage(std::string_view path);

// The file-type filter of the View dialog (downloaded PDF, HTML and TIFF files, then all).
inline constexpr std::string_view kViewFilter =
    "Patent Files(*.pdf;*.htm;*.tif)|*.pdf;*.htm;*.tif|All Files (*.*)|*.*";

// The folder the View dialog opens in: the current patent's folder, else the save folder,
// else empty (the process's current directory).
std::string ViewStartFolder(std::string_view patentFolder, std::string_view saveDir);

// The two help pages, on the maker's site.
inline constexpr std::string_view kHelpSite = "https://www.quillon.example";
inline constexpr std::string_view kHelpFaqPath = "/docs/brevant_generalFAQ.htm";
inline constexpr std::string_view kHelpOfficeLinksPath = "/docs/brevant_POLinks.htm";

} // namespace shellui
