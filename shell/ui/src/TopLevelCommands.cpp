#include "TopLevelCommands.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace shellui {

#ifdef __WXGTK__
namespace {

// What the entry's signal handlers need; owned by the "activate" connection and freed with it.
struct CommandEntry {
    wxWeakRef<wxFrame> frame; // the window may be gone before the menu bar's widgets
    int commandId;
};

// Queued (`queue`) or processed at once.
void Send(CommandEntry& entry, wxEvent& event, bool queue) {
    if (!entry.frame)
        return;
    event.SetEventObject(entry.frame);
    if (queue)
        entry.frame->GetEventHandler()->AddPendingEvent(event);
    else
        entry.frame->GetEventHandler()->ProcessEvent(event);
}

void OnActivate(GtkMenuItem*, gpointer data) {
    auto& entry = *static_cast<CommandEntry*>(data);
    // Queued rather than run here: the command may open a modal dialog or close the window,
    // neither of which belongs inside the menu bar's own signal.
    wxCommandEvent command(wxEVT_MENU, entry.commandId);
    Send(entry, command, true);
}

void OnSelect(GtkMenuItem*, gpointer data) {
    auto& entry = *static_cast<CommandEntry*>(data);
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, entry.commandId);
    Send(entry, highlight, false);
}

void OnDeselect(GtkMenuItem*, gpointer data) {
    auto& entry = *static_cast<CommandEntry*>(data);
    wxMenuEvent close(wxEVT_MENU_CLOSE, wxID_ANY);
    Send(entry, close, false);
}

void FreeEntry(gpointer data, GClosure*) {
    delete static_cast<CommandEntry*>(data);
}

} // namespace
#endif

bool MakeCommandEntry(wxFrame& frame, wxMenuBar& bar, size_t index, int commandId) {
#ifdef __WXGTK__
    wxMenu* menu = index < bar.GetMenuCount() ? bar.GetMenu(index) : nullptr;
    // The menu-bar entry that wx made for the menu.
    if (!menu || !menu->m_owner || !GTK_IS_MENU_ITEM(menu->m_owner))
        return false;
    GtkMenuItem* item = GTK_MENU_ITEM(menu->m_owner);
    gtk_menu_item_set_submenu(item, nullptr);
    auto* entry = new CommandEntry{&frame, commandId};
    g_signal_connect_data(item, "activate", G_CALLBACK(OnActivate), entry, FreeEntry, GConnectFlags(0));
    g_signal_connect(item, "select", G_CALLBACK(OnSelect), entry);
    g_signal_connect(item, "deselect", G_CALLBACK(OnDeselect), entry);
    return true;
#else
    (void)frame, (void)bar, (void)index, (void)commandId;
    return false;
#endif
}

} // namespace shellui
