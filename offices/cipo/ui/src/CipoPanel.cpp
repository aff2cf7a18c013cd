#include "cipoui/CipoPanel.h"

#include "shell/CodeTables.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace cipo;

namespace {

wxString ToWx(std::string_view text) {
    wxString out = wxString::FromUTF8(text.data(), text.size());
    // Bytes that are not UTF-8 (an office page in Windows-1252) still show as their letters.
    if (out.empty() && !text.empty())
        out = wxString(text.data(), wxCSConv(wxFONTENCODING_CP1252), text.size());
    return out;
}
std::string FromWx(const wxString& text) {
    return std::string(text.utf8_str());
}

const wxColour kListBack(79, 79, 79);

struct Field {
    int id;
    const char* label;
};
// Two columns of fields, left column first.
const Field kFields[11] = {
    {IDC_ANY_TEXT, "any text field"},
    {IDC_TITLE, "title"},
    {IDC_ABSTRACT, "abstract"},
    {IDC_CLAIMS, "claims"},
    {IDC_INVENTOR, "inventor"},
    {IDC_APPLICANT, "applicant"},
    {IDC_OWNER, "owner"},
    {IDC_IPC, "ipc class"},
    {IDC_CPC, "cpc class"},
    {IDC_PCT_NUMBER, "PCT filing number"},
    {IDC_INTL_PUB_NUMBER, "intl pub number"},
};

} // namespace

CipoPanel::CipoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences)
    : wxPanel(parent, wxID_ANY), m_onPreferences(std::move(onPreferences)) {
    SetBackgroundColour(wxColour(193, 224, 255));
    BuildControls();
    m_page = std::make_unique<CPage_CIPO>(*this, shell);
    ++m_quiet;
    m_page->OnInitDialog();
    --m_quiet;
    BindEvents();
}

CipoPanel::~CipoPanel() = default;

void CipoPanel::BuildControls() {
    auto add = [this](wxWindow* w) {
        m_controls[w->GetId()] = w;
        return w;
    };
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* modeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Search and Download: CIPO-Canadian ");
    modeBox->Add(
        add(new wxRadioButton(this, IDC_SEARCH_MODE, "Search", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
        0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->Add(add(new wxRadioButton(this, IDC_DOWNLOAD_MODE, "Download")), 0, wxALL, 4);
    modeBox->Add(add(new wxTextCtrl(this, IDC_PATENT_NUMBER, "", wxDefaultPosition, wxSize(90, -1))), 0,
                 wxALL, 4);
    static_cast<wxTextCtrl*>(Control(IDC_PATENT_NUMBER))->SetMaxLength(8);
    modeBox->AddStretchSpacer();
    modeBox->Add(add(new wxButton(this, IDC_PREFERENCES, "Preferences")), 0, wxALL, 4);
    top->Add(modeBox, 0, wxEXPAND | wxALL, 4);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* searchBox = new wxStaticBoxSizer(wxVERTICAL, this, "Search Centre");
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    for (const auto& field : kFields) {
        grid->Add(new wxStaticText(this, wxID_ANY, field.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(add(new wxTextCtrl(this, field.id, "", wxDefaultPosition, wxSize(130, -1))), 1, wxEXPAND);
    }
    wxArrayString countries;
    for (const char* name : codes::kCipoCountryItems)
        countries.Add(name);
    grid->Add(new wxStaticText(this, wxID_ANY, "inventor Country"), 0, wxALIGN_CENTER_VERTICAL);
    auto* country = new wxChoice(this, IDC_COUNTRY, wxDefaultPosition, wxSize(130, -1), countries);
    country->SetSelection(0);
    grid->Add(add(country), 1, wxEXPAND);
    searchBox->Add(grid, 0, wxEXPAND | wxALL, 4);
    auto* searchButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* search = new wxButton(this, IDC_SEARCH, "Search");
    search->SetDefault();
    searchButtons->Add(add(search), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_NEXT, "Next 500")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_SEARCH_ALL, "Search All")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_STOP_SEARCH, "Stop Search")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_RESET, "Reset")), 0, wxALL, 2);
    searchBox->Add(searchButtons, 0, wxALL, 2);
    // The hint line keeps its room whether it shows or not.
    auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
    hintRow->SetMinSize(wxSize(-1, 22));
    hintRow->Add(add(new wxStaticText(this, IDC_HINT, "")), 1, wxALIGN_CENTER_VERTICAL);
    searchBox->Add(hintRow, 0, wxEXPAND | wxALL, 4);
    middle->Add(searchBox, 0, wxEXPAND | wxALL, 4);

    auto makeList = [&](int id, wxSize size, std::initializer_list<const char*> columns) {
        auto* list =
            new wxDataViewListCtrl(this, id, wxDefaultPosition, size,
                                   wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES);
        add(list);
        for (const char* column : columns)
            list->AppendTextColumn(column, wxDATAVIEW_CELL_INERT, 80, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
        list->SetBackgroundColour(kListBack);
        list->SetForegroundColour(*wxWHITE);
        // The column widths follow the list's client width.
        list->Bind(wxEVT_SIZE, [this, list](wxSizeEvent& event) {
            event.Skip();
            SizeColumns(list);
        });
        return list;
    };
    auto* results = makeList(IDC_RESULTS, wxSize(360, 200), {"Num", "Patent Number", "Title"});
    middle->Add(results, 1, wxEXPAND | wxALL, 4);
    top->Add(middle, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download Centre");
    auto* downloads = makeList(IDC_DOWNLOADS, wxSize(360, 120), {"No", "Patent", "Download Status"});
    downloadBox->Add(downloads, 1, wxEXPAND | wxALL, 2);
    auto* downloadButtons = new wxBoxSizer(wxHORIZONTAL);
    downloadButtons->Add(add(new wxButton(this, IDC_DOWNLOAD, "DownLoad")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_STOP, "Stop")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_DELETE_LIST, "Delete List")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_RETRY, "Retry")), 0, wxALL, 2);
    downloadBox->Add(downloadButtons, 0, wxALL, 2);
    bottom->Add(downloadBox, 1, wxEXPAND | wxALL, 4);

    auto* optionBox = new wxStaticBoxSizer(wxVERTICAL, this, "DownLoad Options");
    auto* options = new wxFlexGridSizer(4, 4, 6);
    auto status = [&](int id) {
        return add(new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(84, -1), wxTE_READONLY));
    };
    options->Add(add(new wxCheckBox(this, IDC_HTML, "HTML")), 0, wxALIGN_CENTER_VERTICAL);
    options->Add(status(IDC_HTML_STATUS));
    options->Add(add(new wxCheckBox(this, IDC_IMAGES, "Images")), 0, wxALIGN_CENTER_VERTICAL);
    options->Add(status(IDC_IMAGES_STATUS));
    options->Add(add(new wxRadioButton(this, IDC_FULL, "Full", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
                 0, wxALIGN_CENTER_VERTICAL);
    options->Add(add(new wxRadioButton(this, IDC_SECTIONS, "Sections")), 0, wxALIGN_CENTER_VERTICAL);
    options->AddSpacer(0);
    options->AddSpacer(0);
    const char* const labels[kSectionCount] = {"cov", "abs", "clm", "desc", "drw", "rep"};
    for (int s = 0; s < kSectionCount; ++s) {
        options->Add(add(new wxCheckBox(this, kSectionCheckIds[static_cast<size_t>(s)], labels[s])), 0,
                     wxALIGN_CENTER_VERTICAL);
        options->Add(status(kSectionStatusIds[static_cast<size_t>(s)]));
    }
    optionBox->Add(options, 0, wxALL, 4);
    bottom->Add(optionBox, 0, wxEXPAND | wxALL, 4);
    top->Add(bottom, 0, wxEXPAND);
    SetSizer(top);
    SetMinSize(wxSize(900, 520));
    SizeColumns(results);
    SizeColumns(downloads);
}

void CipoPanel::BindEvents() {
    auto button = [this](int id, void (CPage_CIPO::*handler)()) {
        Control(id)->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (m_page.get()->*handler)(); });
    };
    button(IDC_SEARCH, &CPage_CIPO::OnSearch);
    button(IDC_NEXT, &CPage_CIPO::OnNext);
    button(IDC_STOP_SEARCH, &CPage_CIPO::OnStopSearch);
    button(IDC_RESET, &CPage_CIPO::OnReset);
    button(IDC_DOWNLOAD, &CPage_CIPO::OnDownload);
    button(IDC_STOP, &CPage_CIPO::OnStopDownload);
    button(IDC_DELETE_LIST, &CPage_CIPO::OnDeleteList);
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
    for (int id : {IDC_SEARCH_MODE, IDC_DOWNLOAD_MODE})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!m_quiet)
                m_page->OnModeChanged();
        });
    for (int id : {IDC_FULL, IDC_SECTIONS})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!m_quiet)
                m_page->OnScopeChanged();
        });
    for (int id : {IDC_IMAGES, IDC_HTML})
        Control(id)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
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
    Control(IDC_COUNTRY)->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        if (!m_quiet)
            m_page->OnChangeSearchTerms();
    });
    Control(IDC_COUNTRY)->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (!m_quiet)
            m_page->OnSetfocusField(IDC_COUNTRY);
    });
    // Enter in a search field searches, as the default button does in a dialog.
    for (int id : kSearchFieldIds) {
        Control(id)->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if ((event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) &&
                Control(IDC_SEARCH)->IsEnabled()) {
                m_page->OnSearch();
                return;
            }
            event.Skip();
        });
    }
    // A click on a list row; handled after the list has updated its selection.
    List(IDC_RESULTS)->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
        if (!m_quiet)
            CallAfter([this] { m_page->OnClickResultList(); });
    });
    List(IDC_DOWNLOADS)->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
        if (!m_quiet)
            CallAfter([this] { m_page->OnClickDownloadList(); });
    });
}

wxWindow* CipoPanel::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

wxDataViewListCtrl* CipoPanel::List(int id) const {
    return dynamic_cast<wxDataViewListCtrl*>(Control(id));
}

void CipoPanel::SizeColumns(wxDataViewListCtrl* list) {
    // Room for the vertical scroll bar, so the last column does not push a horizontal one.
    const int width = std::max(0, list->GetClientSize().GetWidth() - 4);
    auto widths = list->GetId() == IDC_RESULTS ? CPage_CIPO::ResultColumnWidths(width)
                                               : CPage_CIPO::DownloadColumnWidths(width);
    // The first two columns always show their header and a whole row number and patent
    // number in the current font; the last column takes what is left.
    const int pad = FromDIP(28); // cell margins and the header's sort-arrow room
    const int first =
        std::max(list->GetTextExtent("0000").x, list->GetTextExtent(list->GetColumn(0)->GetTitle()).x);
    const int second =
        std::max(list->GetTextExtent("00000000").x, list->GetTextExtent(list->GetColumn(1)->GetTitle()).x);
    widths[0] = std::max(widths[0], first + pad);
    widths[1] = std::max(widths[1], second + pad);
    widths[2] = std::max(width - widths[0] - widths[1], FromDIP(60));
    for (unsigned c = 0; c < 3 && c < list->GetColumnCount(); ++c)
        list->GetColumn(c)->SetWidth(widths[c]);
}

void CipoPanel::SetText(int id, std::string_view text) {
    wxWindow* w = Control(id);
    ++m_quiet;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->ChangeValue(ToWx(text));
    else if (auto* choice = dynamic_cast<wxChoice*>(w))
        choice->SetStringSelection(ToWx(text));
    else if (w)
        w->SetLabel(ToWx(text));
    --m_quiet;
}

std::string CipoPanel::GetText(int id) const {
    wxWindow* w = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        return FromWx(edit->GetValue());
    if (auto* choice = dynamic_cast<wxChoice*>(w))
        return FromWx(choice->GetStringSelection());
    return w ? FromWx(w->GetLabel()) : std::string();
}

void CipoPanel::Enable(int id, bool enable) {
    if (wxWindow* w = Control(id))
        w->Enable(enable);
}

bool CipoPanel::IsEnabled(int id) const {
    wxWindow* w = Control(id);
    return w && w->IsThisEnabled();
}

void CipoPanel::Show(int id, bool show) {
    if (wxWindow* w = Control(id)) {
        w->Show(show);
        Layout();
    }
}

bool CipoPanel::IsShown(int id) const {
    wxWindow* w = Control(id);
    return w && w->IsShown();
}

void CipoPanel::SetCheck(int id, int checked) {
    ++m_quiet;
    wxWindow* w = Control(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        check->SetValue(checked != 0);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(w); radio && checked)
        radio->SetValue(true);
    --m_quiet;
}

int CipoPanel::GetCheck(int id) const {
    wxWindow* w = Control(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        return check->GetValue() ? 1 : 0;
    if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        return radio->GetValue() ? 1 : 0;
    return 0;
}

void CipoPanel::SetReadOnly(int id, bool readOnly) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(id)))
        edit->SetEditable(!readOnly);
}

void CipoPanel::ClearList(int list) {
    if (wxDataViewListCtrl* l = List(list))
        l->DeleteAllItems();
}

int CipoPanel::RowCount(int list) const {
    wxDataViewListCtrl* l = List(list);
    return l ? l->GetItemCount() : 0;
}

void CipoPanel::SetCell(int list, int row, int column, std::string_view text) {
    wxDataViewListCtrl* l = List(list);
    if (!l || row < 0 || column < 0 || static_cast<unsigned>(column) >= l->GetColumnCount())
        return;
    ++m_quiet;
    while (l->GetItemCount() <= row) {
        wxVector<wxVariant> values(l->GetColumnCount(), wxVariant(wxString()));
        l->AppendItem(values);
    }
    l->SetTextValue(ToWx(text), static_cast<unsigned>(row), static_cast<unsigned>(column));
    --m_quiet;
}

std::string CipoPanel::GetCell(int list, int row, int column) const {
    wxDataViewListCtrl* l = List(list);
    if (!l || row < 0 || row >= l->GetItemCount() || column < 0 ||
        static_cast<unsigned>(column) >= l->GetColumnCount())
        return {};
    return FromWx(l->GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column)));
}

std::vector<int> CipoPanel::SelectedRows(int list) const {
    std::vector<int> rows;
    if (wxDataViewListCtrl* l = List(list)) {
        const int row = l->GetSelectedRow();
        if (row != wxNOT_FOUND)
            rows.push_back(row);
    }
    return rows;
}

void CipoPanel::SelectRow(int list, int row, bool select) {
    wxDataViewListCtrl* l = List(list);
    if (!l || row < 0 || row >= l->GetItemCount())
        return;
    ++m_quiet;
    if (select)
        l->SelectRow(static_cast<unsigned>(row));
    else
        l->UnselectRow(static_cast<unsigned>(row));
    --m_quiet;
}

void CipoPanel::ClearSelection(int list) {
    if (wxDataViewListCtrl* l = List(list)) {
        ++m_quiet;
        l->UnselectAll();
        --m_quiet;
    }
}

int CipoPanel::FocusedRow(int list) const {
    wxDataViewListCtrl* l = List(list);
    return l ? l->GetSelectedRow() : -1;
}

void CipoPanel::EnsureVisible(int list, int row) {
    wxDataViewListCtrl* l = List(list);
    if (l && row >= 0 && row < l->GetItemCount())
        l->EnsureVisible(l->RowToItem(row));
}

void CipoPanel::Refresh(int id) {
    if (wxWindow* w = Control(id)) {
        w->Refresh();
        w->Update();
    }
}

wxWindow* CreateCipoPage(wxWindow* parent, offices::OfficeShell& shell,
                         CipoPanel::PreferencesRunner onPreferences) {
    return new CipoPanel(parent, shell, std::move(onPreferences));
}

void ActivateCipoPage(wxWindow* page) {
    if (auto* panel = dynamic_cast<CipoPanel*>(page))
        panel->Page().OnSetActive();
}
