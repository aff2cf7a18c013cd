#include "epoui/EpoPanel.h"

#include "epoui/DownloadListCtrl.h"

#include "desktopwx/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace epo;
using desktopwx::FromWx;
using desktopwx::ToWx;

namespace {

const wxColour kListBack(79, 79, 79);

struct Field {
    int id;
    const char* label;
};
const Field kFields[10] = {
    {IDC_TITLE, "title"},
    {IDC_ABSTRACT, "abstract"},
    {IDC_PUBLICATION_NUMBER, "publication number"},
    {IDC_APPLICATION_NUMBER, "application number"},
    {IDC_PRIORITY_NUMBER, "priority number"},
    {IDC_PUBLICATION_DATE, "publication date"},
    {IDC_APPLICANT, "applicant"},
    {IDC_INVENTOR, "inventor"},
    {IDC_EC, "ec classification "},
    {IDC_IPC, "ipc classification"},
};

} // namespace

EpoPanel::EpoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences)
    : wxPanel(parent, wxID_ANY), m_onPreferences(std::move(onPreferences)) {
    SetBackgroundColour(wxColour(255, 204, 204));
    BuildControls();
    m_page = std::make_unique<CPage_EPO>(*this, shell);
    // The downloader writes its progress texts straight into the download list.
    m_page->m_downloader.m_pList = static_cast<DownloadListCtrl*>(List(IDC_DOWNLOADS));
    ++m_quiet;
    m_page->OnInitDialog();
    --m_quiet;
    BindEvents();
}

EpoPanel::~EpoPanel() = default;

void EpoPanel::BuildControls() {
    auto add = [this](wxWindow* w) {
        m_controls[w->GetId()] = w;
        return w;
    };
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* modeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Search and Download-ESP@CENET");
    modeBox->Add(
        add(new wxRadioButton(this, IDC_SEARCH_MODE, "Search", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
        0, wxALL, 4);
    modeBox->Add(add(new wxRadioButton(this, IDC_DOWNLOAD_MODE, "Download")), 0, wxALL, 4);
    modeBox->AddSpacer(24);
    modeBox->Add(add(new wxRadioButton(this, IDC_WORLDWIDE, "Worldwide", wxDefaultPosition, wxDefaultSize,
                                       wxRB_GROUP)),
                 0, wxALL, 4);
    modeBox->Add(add(new wxRadioButton(this, IDC_EP, "EP")), 0, wxALL, 4);
    modeBox->Add(add(new wxRadioButton(this, IDC_WIPO, "WIPO")), 0, wxALL, 4);
    modeBox->AddStretchSpacer();
    modeBox->Add(add(new wxButton(this, IDC_PREFERENCES, "Preferences")), 0, wxALL, 4);
    top->Add(modeBox, 0, wxEXPAND | wxALL, 4);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* searchBox = new wxStaticBoxSizer(wxVERTICAL, this, "Search Centre");
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    grid->AddGrowableCol(1);
    for (const auto& field : kFields) {
        grid->Add(new wxStaticText(this, wxID_ANY, field.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(add(new wxTextCtrl(this, field.id)), 1, wxEXPAND);
    }
    searchBox->Add(grid, 0, wxEXPAND | wxALL, 4);
    auto* searchButtons = new wxBoxSizer(wxHORIZONTAL);
    searchButtons->Add(add(new wxButton(this, IDC_SEARCH, "Search")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_NEXT, "Next 15")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_STOP_SEARCH, "Stop Search")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_RESET, "Reset")), 0, wxALL, 2);
    searchBox->Add(searchButtons, 0, wxALL, 2);
    searchBox->Add(add(new wxStaticText(this, IDC_HINT, "", wxDefaultPosition, wxSize(-1, 32))), 0,
                   wxEXPAND | wxALL, 4);
    middle->Add(searchBox, 0, wxEXPAND | wxALL, 4);

    auto* results = new wxListCtrl(this, IDC_RESULTS, wxDefaultPosition, wxSize(420, 260),
                                   wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    add(results);
    results->InsertColumn(0, "Num", wxLIST_FORMAT_LEFT, 44);
    results->InsertColumn(1, "Patent Number", wxLIST_FORMAT_LEFT, 110);
    results->InsertColumn(2, "Title", wxLIST_FORMAT_LEFT, 260);
    middle->Add(results, 1, wxEXPAND | wxALL, 4);
    top->Add(middle, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download Centre");
    auto* downloads = new DownloadListCtrl(this, IDC_DOWNLOADS, wxDefaultPosition, wxSize(420, 140),
                                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    add(downloads);
    downloads->InsertColumn(0, "No", wxLIST_FORMAT_LEFT, 40);
    downloads->InsertColumn(1, "Patent Number", wxLIST_FORMAT_LEFT, 120);
    downloads->InsertColumn(2, "Kind", wxLIST_FORMAT_LEFT, 50);
    downloads->InsertColumn(3, "Download Status", wxLIST_FORMAT_LEFT, 200);
    downloadBox->Add(downloads, 1, wxEXPAND | wxALL, 2);
    auto* downloadButtons = new wxBoxSizer(wxHORIZONTAL);
    downloadButtons->Add(add(new wxButton(this, IDC_DOWNLOAD, "DownLoad")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_STOP, "Stop")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_DELETE_LIST, "Delete List")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_RETRY, "Retry")), 0, wxALL, 2);
    downloadBox->Add(downloadButtons, 0, wxALL, 2);
    bottom->Add(downloadBox, 1, wxEXPAND | wxALL, 4);

    for (wxListCtrl* list : {results, static_cast<wxListCtrl*>(downloads)}) {
        list->SetBackgroundColour(kListBack);
        list->SetTextColour(*wxWHITE);
        // The column widths follow the list's client width.
        list->Bind(wxEVT_SIZE, [this, list](wxSizeEvent& event) {
            event.Skip();
            SizeColumns(list);
        });
        SizeColumns(list);
    }

    auto* optionBox = new wxStaticBoxSizer(wxVERTICAL, this, "DownLoad Options");
    auto* options = new wxFlexGridSizer(2, 4, 8);
    auto status = [&](int id) {
        return add(new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(110, -1), wxTE_READONLY));
    };
    options->Add(add(new wxCheckBox(this, IDC_HTML, "HTML")));
    options->Add(status(IDC_HTML_STATUS));
    options->Add(add(new wxCheckBox(this, IDC_IMAGES, "Fascimile")));
    options->Add(status(IDC_PDF_STATUS));
    options->Add(
        add(new wxRadioButton(this, IDC_FULL, "Full", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)));
    options->Add(add(new wxRadioButton(this, IDC_SECTIONS, "Sections")));
    const std::pair<int, const char*> sections[] = {{IDC_BIBLIO, "biblio"},
                                                    {IDC_DESCRIPTION, "description"},
                                                    {IDC_CLAIMS, "claims"},
                                                    {IDC_DRAWINGS, "drawings"},
                                                    {IDC_SEARCHREP, "searchrep"}};
    for (int s = 0; s < kSectionCount; ++s) {
        options->Add(add(new wxCheckBox(this, sections[s].first, sections[s].second)));
        options->Add(status(kSectionStatusIds[s]));
    }
    optionBox->Add(options, 0, wxALL, 4);
    bottom->Add(optionBox, 0, wxEXPAND | wxALL, 4);
    top->Add(bottom, 0, wxEXPAND);
    SetSizer(top);
    SetMinSize(wxSize(900, 640));
}

void EpoPanel::BindEvents() {
    auto button = [this](int id, void (CPage_EPO::*handler)()) {
        Control(id)->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (m_page.get()->*handler)(); });
    };
    button(IDC_SEARCH, &CPage_EPO::OnSearch);
    button(IDC_NEXT, &CPage_EPO::OnNext);
    button(IDC_STOP_SEARCH, &CPage_EPO::OnStopSearch);
    button(IDC_RESET, &CPage_EPO::OnReset);
    button(IDC_DOWNLOAD, &CPage_EPO::OnDownload);
    button(IDC_STOP, &CPage_EPO::OnStopDownload);
    button(IDC_DELETE_LIST, &CPage_EPO::OnDeleteList);
    Control(IDC_PREFERENCES)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_page->m_bSearching || m_page->m_bDownloading || !m_onPreferences)
            return;
        bool startChanged = false;
        if (m_onPreferences(this, startChanged)) {
            ++m_quiet;
            m_page->OnPreferencesSaved(startChanged);
            --m_quiet;
        }
    });
    for (int id : {IDC_SEARCH_MODE, IDC_DOWNLOAD_MODE, IDC_WORLDWIDE, IDC_EP, IDC_WIPO})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!m_quiet)
                m_page->OnModeChanged();
        });
    for (int id : {IDC_FULL, IDC_SECTIONS})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!m_quiet)
                m_page->OnScopeChanged();
        });
    Control(IDC_IMAGES)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        if (!m_quiet)
            m_page->OnFormatChanged();
    });
    for (int id : kSectionCheckIds)
        Control(id)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            if (!m_quiet)
                m_page->OnSectionChanged();
        });
    for (int id : kSearchFieldIds) {
        Control(id)->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (!m_quiet)
                m_page->OnChangeSearchTerms();
        });
        Control(id)->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& event) {
            event.Skip();
            if (!m_quiet)
                m_page->OnSetfocusField(id);
        });
    }
    // A click on a list row; handled after the list has updated its selection.
    List(IDC_RESULTS)->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) {
        if (!m_quiet)
            CallAfter([this] { m_page->OnClickResultList(); });
    });
    List(IDC_DOWNLOADS)->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) {
        if (!m_quiet)
            CallAfter([this] { m_page->OnClickDownloadList(); });
    });
}

wxWindow* EpoPanel::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void EpoPanel::SizeColumns(wxListCtrl* list) {
    const int width = list->GetClientSize().GetWidth();
    if (list->GetId() == IDC_RESULTS) {
        const auto widths = CPage_EPO::ResultColumnWidths(width);
        for (int c = 0; c < 3; ++c)
            list->SetColumnWidth(c, widths[static_cast<size_t>(c)]);
    } else {
        const auto widths = CPage_EPO::DownloadColumnWidths(width);
        for (int c = 0; c < 4; ++c)
            list->SetColumnWidth(c, widths[static_cast<size_t>(c)]);
    }
}

wxListCtrl* EpoPanel::List(int id) const {
    return dynamic_cast<wxListCtrl*>(Control(id));
}

void EpoPanel::SetText(int id, std::string_view text) {
    wxWindow* w = Control(id);
    ++m_quiet;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->ChangeValue(ToWx(text));
    else if (w)
        w->SetLabel(ToWx(text));
    --m_quiet;
}

std::string EpoPanel::GetText(int id) const {
    wxWindow* w = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        return FromWx(edit->GetValue());
    return w ? FromWx(w->GetLabel()) : std::string();
}

void EpoPanel::Enable(int id, bool enable) {
    if (wxWindow* w = Control(id))
        w->Enable(enable);
}

bool EpoPanel::IsEnabled(int id) const {
    wxWindow* w = Control(id);
    return w && w->IsThisEnabled();
}

void EpoPanel::Show(int id, bool show) {
    if (wxWindow* w = Control(id)) {
        w->Show(show);
        Layout();
    }
}

bool EpoPanel::IsShown(int id) const {
    wxWindow* w = Control(id);
    return w && w->IsShown();
}

void EpoPanel::SetCheck(int id, int checked) {
    ++m_quiet;
    wxWindow* w = Control(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        check->SetValue(checked != 0);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(w); radio && checked)
        radio->SetValue(true);
    --m_quiet;
}

int EpoPanel::GetCheck(int id) const {
    wxWindow* w = Control(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        return check->GetValue() ? 1 : 0;
    if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        return radio->GetValue() ? 1 : 0;
    return 0;
}

void EpoPanel::SetReadOnly(int id, bool readOnly) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(id)))
        edit->SetEditable(!readOnly);
}

void EpoPanel::ClearList(int list) {
    if (wxListCtrl* l = List(list))
        l->DeleteAllItems();
}

int EpoPanel::RowCount(int list) const {
    wxListCtrl* l = List(list);
    return l ? l->GetItemCount() : 0;
}

void EpoPanel::SetCell(int list, int row, int column, std::string_view text) {
    wxListCtrl* l = List(list);
    if (!l || row < 0 || column < 0 || column >= l->GetColumnCount())
        return;
    ++m_quiet;
    while (l->GetItemCount() <= row)
        l->InsertItem(l->GetItemCount(), "");
    l->SetItem(row, column, ToWx(text));
    --m_quiet;
}

std::string EpoPanel::GetCell(int list, int row, int column) const {
    wxListCtrl* l = List(list);
    if (!l || row < 0 || row >= l->GetItemCount() || column < 0 || column >= l->GetColumnCount())
        return {};
    return FromWx(l->GetItemText(row, column));
}

std::vector<int> EpoPanel::SelectedRows(int list) const {
    std::vector<int> rows;
    if (wxListCtrl* l = List(list)) {
        for (long i = l->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
             i = l->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

void EpoPanel::SelectRow(int list, int row, bool select) {
    wxListCtrl* l = List(list);
    if (!l || row < 0 || row >= l->GetItemCount())
        return;
    ++m_quiet;
    l->SetItemState(row, select ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                    wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    --m_quiet;
}

void EpoPanel::ClearSelection(int list) {
    for (int row : SelectedRows(list))
        SelectRow(list, row, false);
}

int EpoPanel::FocusedRow(int list) const {
    wxListCtrl* l = List(list);
    return l ? static_cast<int>(l->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)) : -1;
}

void EpoPanel::EnsureVisible(int list, int row) {
    wxListCtrl* l = List(list);
    if (l && row >= 0 && row < l->GetItemCount())
        l->EnsureVisible(row);
}

void EpoPanel::Refresh(int id) {
    if (wxWindow* w = Control(id)) {
        w->Refresh();
        w->Update();
    }
}

wxWindow* CreateEpoPage(wxWindow* parent, offices::OfficeShell& shell,
                        EpoPanel::PreferencesRunner onPreferences) {
    return new EpoPanel(parent, shell, std::move(onPreferences));
}

void ActivateEpoPage(wxWindow* page) {
    if (auto* panel = dynamic_cast<EpoPanel*>(page))
        panel->Page().OnSetActive();
}
