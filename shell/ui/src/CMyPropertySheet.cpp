/*
 * Joins a row of lockable tabs to a book of pages so that they act as one property sheet. The tabs
 * hold the selection and ask the active page before it is left; ShowSelected then brings the book
 * in line and tells the page that it is in front. Pages and tabs are added in pairs, so one index
 * serves both.
 */
#include "shellui/CMyPropertySheet.h"

#include <wx/sizer.h>

wxDEFINE_EVENT(EVT_SHEET_PAGE_ACTIVE, wxCommandEvent);

CMyPropertySheet::CMyPropertySheet(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL) {
    m_tabs = new CLockableTabCtrl(this);
    m_book = new wxSimplebook(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 0, wxEXPAND);
    sizer->Add(m_book, 1, wxEXPAND);
    SetSizer(sizer);

    // A page accepts to be left when its data are valid and can be taken from its controls.
    m_tabs->SetLeaveQuery([this] {
        wxWindow* page = GetActivePage();
        return !page || (page->Validate() && page->TransferDataFromWindow());
    });
    m_tabs->SetSelectionChanged([this](int) { ShowSelected(); });
}

void CMyPropertySheet::AddPage(wxWindow* page, const wxString& caption) {
    m_book->AddPage(page, caption, m_book->GetPageCount() == 0);
    m_tabs->AddTab(caption);
    Layout();
}

wxWindow* CMyPropertySheet::GetPage(int i) const {
    if (i < 0 || i >= GetPageCount())
        return nullptr;
    return m_book->GetPage(static_cast<size_t>(i));
}

// An index out of range or of a disabled tab keeps the present selection, but that page is still
// shown and notified.
void CMyPropertySheet::SetStartPage(int i) {
    if (i >= 0 && i < GetPageCount() && m_tabs->IsTabEnabled(i))
        m_tabs->SetCurSel(i);
    ShowSelected();
}

void CMyPropertySheet::EnableOtherTabs(bool enable, int current) {
    if (current < 0 || current > 3)
        return;
    for (int i = 0; i < 4; ++i)
        if (i != current)
            m_tabs->EnableTab(i, enable);
}

void CMyPropertySheet::ShowSelected() {
    const int i = m_tabs->GetSelection();
    wxWindow* page = GetPage(i);
    if (!page)
        return;
    // ChangeSelection sends no page-change events; the page hears of it through the event below,
    // also when it was already in front.
    if (m_book->GetSelection() != i)
        m_book->ChangeSelection(static_cast<size_t>(i));
    m_tabs->SetFrontColour(page->GetBackgroundColour());
    wxCommandEvent active(EVT_SHEET_PAGE_ACTIVE, page->GetId());
    active.SetEventObject(page);
    active.SetInt(i);
    page->GetEventHandler()->ProcessEvent(active);
}
