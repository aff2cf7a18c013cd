// The toolbar of the viewers' frame, built from the ten button-group flags.
#pragma once

#include <string_view>
#include <vector>

namespace viewer {

// The ten groups in the order their flags are listed in the Customize Toolbar dialog.
struct ToolbarFlags {
    bool savePrint = true;   // SavePrintCheck
    bool multiPage = true;   // MultiPageCheck
    bool apps = true;        // AppsCheck
    bool playback = true;    // PlaybackCheck
    bool preferences = true; // PreferencesCheck
    bool abort = true;       // AbortCheck
    bool zoom = true;        // ZoomCheck
    bool clipboard = true;   // ClipboardCheck
    bool edit = true;        // EditCheck
    bool pan = true;         // PanCheck

    static ToolbarFlags All(bool on);
    // Groups 1 to 6 on (save/print, page navigation, program launches, playback, preferences,
    // abort), 7 to 10 off (zoom, clipboard, edit, pan).
    static ToolbarFlags Basic();
    bool& operator[](int index); // 0..9 in the order above
    bool operator[](int index) const;
    friend bool operator==(const ToolbarFlags&, const ToolbarFlags&) = default;
};

// Preference value names of the flags, in the order of ToolbarFlags.
extern const std::string_view kToolbarFlagNames[10];

enum class ToolKind { StatusEdit, Button, Separator };

struct ToolItem {
    ToolKind kind;
    int id = 0;      // command id; 0 for a separator
    int picture = 0; // index into the button pictures
    int width = 0;   // status edit 134, separators 6, buttons 0 (the button size)
    friend bool operator==(const ToolItem&, const ToolItem&) = default;
};

inline constexpr int kStatusEditWidth = 134;
inline constexpr int kToolSeparatorWidth = 6;

// True for the buttons that select a mouse tool the user leaves on (pan, zoom regional): the
// toolbar shows the active one pressed. Zoom In and Zoom Out act once, a step each.
bool IsToolButton(int id);

// The status edit, then every group whose flag is on, in toolbar order, each button with its
// own picture, a separator after the groups that have one.
std::vector<ToolItem> BuildToolbarItems(const ToolbarFlags& flags);

} // namespace viewer
