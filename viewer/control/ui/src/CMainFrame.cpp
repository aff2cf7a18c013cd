/*
 * Lays out the control's window: a toolbar with the status text on top and the view filling the
 * rest. It serves the view as its ViewFrame, while the view binds its command handlers on this
 * panel, so commands from the toolbar and the popup menus reach them here. The frame itself
 * handles just the two commands that open popup menus.
 */
#include "viewercontrolui/CMainFrame.h"

#include "viewercontrolui/CVEKView.h"
#include "viewershared/CPalometApp.h"
#include "viewershared/CommandIds.h"
#include "viewersharedui/CEditToolBar.h"

#include <wx/menu.h>
#include <wx/sizer.h>

using namespace viewer;

namespace {

// The control's toolbar buttons, in pixels; the toolbar sits in a browser page, so they stay small.
constexpr int kButtonSize = 24;

} // namespace

CMainFrame::CMainFrame(wxWindow* parent, ViewOwner& control) : wxPanel(parent, wxID_ANY) {
    m_wndToolBar = new CEditToolBar(this, kButtonSize);
    m_pView = new CVEKView(this, *this, control);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_wndToolBar, 0, wxEXPAND);
    sizer->Add(m_pView, 1, wxEXPAND);
    SetSizer(sizer);
    // Cleared so that the build that follows reads the stored flags. CVEKView::OnCustomizeToolbar
    // sets it, and a rebuild then takes the flags the application holds.
    m_wndToolBar->m_bFlagsRead = false;
    BuildToolbarButtons();
    m_wndToolBar->SetStatusText("Ready");
    Bind(wxEVT_MENU, &CMainFrame::OnPrefMenu, this, WxId(ID_PREF_MENU));
    Bind(wxEVT_MENU, &CMainFrame::OnClipboardMenu, this, WxId(ID_CLIPBOARD_MENU));
    // Both popup commands go off while the application is busy with a page, a state shared through
    // the application object.
    auto update = [](wxUpdateUIEvent& event) { event.Enable(!ThePalometApp().m_bBusy); };
    Bind(wxEVT_UPDATE_UI, update, WxId(ID_PREF_MENU));
    Bind(wxEVT_UPDATE_UI, update, WxId(ID_CLIPBOARD_MENU));
}

void CMainFrame::BuildToolbarButtons() {
    CPalometApp& app = ThePalometApp();
    if (!m_wndToolBar->m_bFlagsRead)
        app.ReadToolbarPreferences();
    m_wndToolBar->BuildToolbarButtons(app.m_toolbar);
    // A new set of buttons can change the toolbar's size, so the sizer divides the space again.
    Layout();
}

void CMainFrame::SetStatusText(const wxString& text) {
    m_wndToolBar->SetStatusText(text);
}

wxString CMainFrame::GetStatusText() const {
    return m_wndToolBar->GetStatusText();
}

void CMainFrame::ShowStatusNow() {
    // Repaints at once what is already invalid, without waiting for the event loop that a long
    // step would hold up.
    Update();
}

wxMenu* CMainFrame::CreatePrefMenu() const {
    auto* menu = new wxMenu;
    menu->Append(WxId(ID_PRINT_OPTIONS), "PRINT Options");
    menu->Append(WxId(ID_SAVE_OPTIONS), "SAVE Options");
    menu->Append(WxId(ID_DISPLAY_OPTIONS), "DISPLAY Options");
    menu->Append(WxId(ID_HIT_COUNT), "USPTO HitCount");
    menu->Append(WxId(ID_CUSTOMIZE_TOOLBAR), "Customize Toolbar");
    menu->Append(WxId(ID_IMAGE_INFO), "Image Information");
    menu->Append(WxId(ID_NEW_FEATURES), "NEW in this Version..");
    menu->Append(WxId(ID_ABOUT), "About Sorvia");
    return menu;
}

wxMenu* CMainFrame::CreateClipboardMenu() const {
    auto* menu = new wxMenu;
    menu->Append(WxId(ID_CLIPBOARD_HOWTO), "HOW TO...");
    menu->Append(WxId(ID_CANCEL_REGION), "&Cancel Region");
    menu->AppendCheckItem(WxId(ID_REGION_RECTANGLE), "&Rectangle");
    menu->AppendCheckItem(WxId(ID_REGION_ROUNDED), "R&ounded Rectangle");
    menu->AppendCheckItem(WxId(ID_REGION_ELLIPSE), "&Ellipse");
    menu->AppendCheckItem(WxId(ID_REGION_FREEHAND), "&Free Hand");
    menu->AppendCheckItem(WxId(ID_REGION_POLYGON), "&Polygon");
    menu->Append(WxId(ID_COPY_REGION), "Copy Region");
    menu->Append(WxId(ID_COPY_IMAGE), "Copy Entire Image");
    return menu;
}

void CMainFrame::OnPrefMenu(wxCommandEvent&) {
    // PopupMenu does not take the menu over and returns after it has closed, so the pointer frees
    // it here.
    std::unique_ptr<wxMenu> menu(CreatePrefMenu());
    PopupMenu(menu.get());
}

void CMainFrame::OnClipboardMenu(wxCommandEvent&) {
    std::unique_ptr<wxMenu> menu(CreateClipboardMenu());
    PopupMenu(menu.get());
}
