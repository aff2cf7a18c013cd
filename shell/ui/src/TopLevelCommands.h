// Menu-bar entries that are commands themselves. wx puts only menus on a menu bar, so a
// command such as Exit would sit alone in a pull-down and take two clicks; GTK lets a menu-bar
// entry without a pull-down act at once.
#pragma once

#include <wx/string.h>

class wxFrame;
class wxMenuBar;

namespace shellui {

// Makes entry `index` of `bar` (already set on `frame`) run the command `commandId` when it is
// clicked, or chosen from the keyboard: a wxEVT_MENU with that id is queued to `frame`. While
// the entry is highlighted the frame sees wxEVT_MENU_HIGHLIGHT for `commandId` (its prompt
// shows), and wxEVT_MENU_CLOSE when it is left. The entry's one-item pull-down is detached; the
// wxMenu stays in the bar, so enabling the entry and its item works as before. Returns false,
// changing nothing, where the toolkit offers no such entry.
bool MakeCommandEntry(wxFrame& frame, wxMenuBar& bar, size_t index, int commandId);

} // namespace shellui
