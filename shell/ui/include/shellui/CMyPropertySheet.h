// The sheet of office pages: a lockable tab strip over a book that shows one page at a time.
// Tab i shows page i; the office's tab index is its place in the order the pages are added.
#pragma once

#include "shellui/CLockableTabCtrl.h"

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/simplebook.h>

// Sent to a page (as a wxCommandEvent, int = its tab index) each time it comes to the front,
// also for the start page; a page binds it to update its caption and status texts. Unhandled,
// it travels up to the sheet's parents like any command event.
wxDECLARE_EVENT(EVT_SHEET_PAGE_ACTIVE, wxCommandEvent);

class CMyPropertySheet : public wxPanel {
public:
    explicit CMyPropertySheet(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The parent for new pages: create each page with it, then AddPage it.
    wxWindow* GetPageParent() { return m_book; }
    // Appends a page with its tab caption.
    void AddPage(wxWindow* page, const wxString& caption);
    int GetPageCount() const { return static_cast<int>(m_book->GetPageCount()); }
    wxWindow* GetPage(int i) const;
    int GetActiveIndex() const { return m_tabs->GetSelection(); }
    wxWindow* GetActivePage() const { return GetPage(GetActiveIndex()); }

    // Shows tab i at start (before the window is shown): no page is asked; locked tabs cannot
    // be chosen. Sends EVT_SHEET_PAGE_ACTIVE to the page in front.
    void SetStartPage(int i);
    // Brings tab i to the front as a user would (the page in front may refuse to be left).
    void SetActivePage(int i) { m_tabs->SetActiveTab(i); }

    // Locks (enable false) or unlocks the three tabs other than `current`, in ascending order.
    // A `current` outside 0..3 does nothing.
    void EnableOtherTabs(bool enable, int current);

    CLockableTabCtrl& GetTabControl() { return *m_tabs; }

private:
    void ShowSelected();

    CLockableTabCtrl* m_tabs;
    wxSimplebook* m_book;
};
