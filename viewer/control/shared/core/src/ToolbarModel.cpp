/*
 * Turns ten on/off flags into the ordered list of items that make up the toolbar. The flags can be
 * reached by field or by index, and the index order, shared with the name table, is not the order
 * of the buttons on the bar. The status edit comes first whatever the flags say, then each group
 * whose flag is on adds its buttons and, for some groups, a separator.
 */
#include "viewershared/ToolbarModel.h"

#include "viewershared/CommandIds.h"

#include <initializer_list>

namespace viewer {

// Entry i names the field that operator[] returns for i, so both lists must be reordered together.
const std::string_view kToolbarFlagNames[10] = {
    "SavePrintCheck", "MultiPageCheck", "AppsCheck",      "PlaybackCheck", "PreferencesCheck",
    "AbortCheck",     "ZoomCheck",      "ClipboardCheck", "EditCheck",     "PanCheck"};

ToolbarFlags ToolbarFlags::All(bool on) {
    ToolbarFlags f;
    for (int i = 0; i < 10; ++i)
        f[i] = on;
    return f;
}

ToolbarFlags ToolbarFlags::Basic() {
    ToolbarFlags f = All(true);
    f.zoom = f.clipboard = f.edit = f.pan = false;
    return f;
}

bool& ToolbarFlags::operator[](int index) {
    bool* fields[] = {&savePrint, &multiPage, &apps,      &playback, &preferences,
                      &abort,     &zoom,      &clipboard, &edit,     &pan};
    // An index outside 0 to 9 falls back to savePrint, so a write through index 12 changes that
    // flag.
    return *fields[index < 0 || index > 9 ? 0 : index];
}

bool ToolbarFlags::operator[](int index) const {
    // The cast reuses the field table above; the flag is only read and returned by value.
    return const_cast<ToolbarFlags&>(*this)[index];
}

namespace {
struct Button {
    int id;
    int picture;
};
struct Group {
    bool ToolbarFlags::*flag;
    std::initializer_list<Button> buttons;
    bool separatorAfter;
};
} // namespace

bool IsToolButton(int id) {
    return id == ID_PAN_TOOL || id == ID_ZOOM_REGIONAL;
}

std::vector<ToolItem> BuildToolbarItems(const ToolbarFlags& flags) {
    // Toolbar order, with each button's picture index in the button strip.
    const Group groups[] = {
        {&ToolbarFlags::savePrint, {{ID_FILE_PRINT, 1}, {ID_FILE_SAVE, 2}}, true},
        {&ToolbarFlags::apps, {{ID_OPEN_BREVANT, 3}, {ID_OPEN_LENTARA, 4}}, true},
        {&ToolbarFlags::multiPage,
         {{ID_FIRST_PAGE, 5}, {ID_PREVIOUS_PAGE, 6}, {ID_GOTO_PAGE, 7}, {ID_NEXT_PAGE, 8}, {ID_LAST_PAGE, 9}},
         true},
        {&ToolbarFlags::playback, {{ID_PLAYBACK_PLAY, 10}, {ID_PLAYBACK_STOP, 11}}, true},
        {&ToolbarFlags::preferences, {{ID_PREF_MENU, 12}}, false},
        {&ToolbarFlags::abort, {{ID_ABORT, 13}}, false},
        {&ToolbarFlags::pan, {{ID_PAN_TOOL, 14}}, false},
        {&ToolbarFlags::zoom, {{ID_ZOOM_REGIONAL, 15}, {ID_ZOOM_IN, 16}, {ID_ZOOM_OUT, 17}}, false},
        {&ToolbarFlags::clipboard, {{ID_CLIPBOARD_MENU, 18}}, true},
        {&ToolbarFlags::edit, {{ID_RELOAD, 19}}, false},
    };
    std::vector<ToolItem> items;
    items.push_back({ToolKind::StatusEdit, ID_STATUS_EDIT, 0, kStatusEditWidth});
    for (const Group& g : groups) {
        if (!(flags.*g.flag))
            continue;
        for (const Button& b : g.buttons)
            items.push_back({ToolKind::Button, b.id, b.picture, 0});
        // The separator belongs to its group, so a hidden group leaves no stray gap, but the last
        // visible group may end the bar with one.
        if (g.separatorAfter)
            items.push_back({ToolKind::Separator, 0, 0, kToolSeparatorWidth});
    }
    return items;
}

} // namespace viewer
