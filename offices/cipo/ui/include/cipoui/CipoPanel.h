// The CIPO tab: the page's controls laid out with sizers, shown to the page core through
// offices::PageView; every event is forwarded to the core's handler. The lists are native
// list views (wxDataViewListCtrl), so their rows reach screen readers.
#pragma once

#include "cipo/CPage_CIPO.h"

#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>

class wxDataViewListCtrl;

class CipoPanel : public wxPanel, public offices::PageView {
public:
    // Runs the office Preferences dialog; true when it was confirmed, with `startChanged` set
    // when the start settings changed.
    using PreferencesRunner = std::function<bool(wxWindow* parent, bool& startChanged)>;

    // `shell` must outlive the panel.
    CipoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences = {});
    ~CipoPanel() override;

    using wxPanel::Enable;
    using wxPanel::IsEnabled;
    using wxPanel::IsShown;
    using wxPanel::Refresh;
    using wxPanel::Show;

    CPage_CIPO& Page() { return *m_page; }
    // The control with the page's id, or nullptr.
    wxWindow* Control(int id) const;
    wxDataViewListCtrl* List(int id) const;

    // offices::PageView
    void SetText(int id, std::string_view text) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override;
    bool IsShown(int id) const override;
    void SetCheck(int id, int checked) override;
    int GetCheck(int id) const override;
    void SetReadOnly(int id, bool readOnly) override;
    void ClearList(int list) override;
    int RowCount(int list) const override;
    void SetCell(int list, int row, int column, std::string_view text) override;
    std::string GetCell(int list, int row, int column) const override;
    std::vector<int> SelectedRows(int list) const override;
    void SelectRow(int list, int row, bool select) override;
    void ClearSelection(int list) override;
    int FocusedRow(int list) const override;
    void EnsureVisible(int list, int row) override;
    void Refresh(int id) override;

private:
    void BuildControls();
    void SizeColumns(wxDataViewListCtrl* list);
    void BindEvents();

    std::map<int, wxWindow*> m_controls;
    std::unique_ptr<CPage_CIPO> m_page;
    PreferencesRunner m_onPreferences;
    int m_quiet = 0; // >0 while the core changes controls: their events are not forwarded
};

// The CIPO page for the main window's sheet.
wxWindow* CreateCipoPage(wxWindow* parent, offices::OfficeShell& shell,
                         CipoPanel::PreferencesRunner onPreferences);
// Tells the page it came to the front (caption, current office, its status texts).
void ActivateCipoPage(wxWindow* page);
