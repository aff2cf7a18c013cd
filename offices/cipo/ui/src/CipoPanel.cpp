#include "cipoui/CipoPanel.h"

#include "shell/CodeTables.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace cipo;

namespace {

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
    : WxPageView(parent), m_onPreferences(std::move(onPreferences)) {
    SetBackgroundColour(wxColour(193, 224, 255));
    BuildControls();
    m_page = std::make_unique<CPage_CIPO>(*this, shell);
    {
        QuietScope quiet(*this);
        m_page->OnInitDialog();
    }
    BindEvents();
}

CipoPanel::~CipoPanel() = default;

void CipoPanel::BuildControls() {
    auto add = [this](auto* w) { return Add(w); };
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

    auto* results = add(new offices::ReportList(
        this, IDC_RESULTS, {{"Num", {"1000"}}, {"Patent Number", {"20000000000"}}, {"Title", {}}}));
    middle->Add(results, 1, wxEXPAND | wxALL, 4);
    top->Add(middle, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download Centre");
    auto* downloads = add(new offices::ReportList(
        this, IDC_DOWNLOADS, {{"No", {"1000"}}, {"Patent", {"20000000"}}, {"Download Status", {}}}));
    downloads->SetMinSize(wxSize(-1, FromDIP(120)));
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
    // The cover check carries its own text "Cov" and stands with the label "cov"; the other
    // checks show their label as their text.
    auto* cover = new wxBoxSizer(wxHORIZONTAL);
    cover->Add(add(new wxCheckBox(this, kSectionCheckIds[0], "Cov")), 0, wxALIGN_CENTER_VERTICAL);
    cover->Add(new wxStaticText(this, wxID_ANY, "cov"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    options->Add(cover, 0, wxALIGN_CENTER_VERTICAL);
    options->Add(status(kSectionStatusIds[0]));
    const char* const labels[kSectionCount] = {"", "abs", "clm", "desc", "drw", "rep"};
    for (int s = 1; s < kSectionCount; ++s) {
        options->Add(add(new wxCheckBox(this, kSectionCheckIds[static_cast<size_t>(s)], labels[s])), 0,
                     wxALIGN_CENTER_VERTICAL);
        options->Add(status(kSectionStatusIds[static_cast<size_t>(s)]));
    }
    optionBox->Add(options, 0, wxALL, 4);
    bottom->Add(optionBox, 0, wxEXPAND | wxALL, 4);
    top->Add(bottom, 0, wxEXPAND);
    SetSizer(top);
    SetMinSize(wxSize(900, 520));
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
            QuietScope quiet(*this);
            m_page->OnPreferencesSaved(startChanged);
        }
    });
    for (int id : {IDC_SEARCH_MODE, IDC_DOWNLOAD_MODE})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!Quiet())
                m_page->OnModeChanged();
        });
    for (int id : {IDC_FULL, IDC_SECTIONS})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!Quiet())
                m_page->OnScopeChanged();
        });
    for (int id : {IDC_IMAGES, IDC_HTML})
        Control(id)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            if (!Quiet())
                m_page->OnFormatChanged();
        });
    for (int id : kSectionCheckIds)
        Control(id)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            if (!Quiet())
                m_page->OnSectionChanged();
        });
    for (int id : kSearchFieldIds) {
        Control(id)->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (!Quiet())
                m_page->OnChangeSearchTerms();
        });
        Control(id)->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& event) {
            event.Skip();
            if (!Quiet())
                m_page->OnSetfocusField(id);
        });
    }
    Control(IDC_COUNTRY)->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        if (!Quiet())
            m_page->OnChangeSearchTerms();
    });
    Control(IDC_COUNTRY)->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (!Quiet())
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
        if (!Quiet())
            CallAfter([this] { m_page->OnClickResultList(); });
    });
    List(IDC_DOWNLOADS)->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
        if (!Quiet())
            CallAfter([this] { m_page->OnClickDownloadList(); });
    });
}

void CipoPanel::SetText(int id, std::string_view text) {
    if (auto* choice = dynamic_cast<wxChoice*>(Control(id))) {
        QuietScope quiet(*this);
        choice->SetStringSelection(wxString::FromUTF8(text.data(), text.size()));
        return;
    }
    WxPageView::SetText(id, text);
}

std::string CipoPanel::GetText(int id) const {
    if (auto* choice = dynamic_cast<wxChoice*>(Control(id)))
        return std::string(choice->GetStringSelection().utf8_str());
    return WxPageView::GetText(id);
}

wxWindow* CreateCipoPage(wxWindow* parent, offices::OfficeShell& shell,
                         CipoPanel::PreferencesRunner onPreferences) {
    return new CipoPanel(parent, shell, std::move(onPreferences));
}

void ActivateCipoPage(wxWindow* page) {
    if (auto* panel = dynamic_cast<CipoPanel*>(page))
        panel->Page().OnSetActive();
}
