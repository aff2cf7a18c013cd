#include "epoui/EpoPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace epo;

namespace {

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
    : WxPageView(parent), m_onPreferences(std::move(onPreferences)) {
    SetBackgroundColour(wxColour(255, 204, 204));
    BuildControls();
    m_page = std::make_unique<CPage_EPO>(*this, shell);
    {
        QuietScope quiet(*this);
        m_page->OnInitDialog();
    }
    BindEvents();
}

EpoPanel::~EpoPanel() = default;

void EpoPanel::BuildControls() {
    auto add = [this](auto* w) { return Add(w); };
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

    auto* results = add(new offices::ReportList(
        this, IDC_RESULTS, {{"Num", {"500"}}, {"Patent Number", {"WO2004012345"}}, {"Title", {}}}));
    middle->Add(results, 1, wxEXPAND | wxALL, 4);
    top->Add(middle, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download Centre");
    auto* downloads = add(new offices::ReportList(
        this, IDC_DOWNLOADS,
        {{"No", {"500"}}, {"Patent Number", {"WO2004012345"}}, {"Kind", {}}, {"Download Status", {}}}));
    downloadBox->Add(downloads, 1, wxEXPAND | wxALL, 2);
    auto* downloadButtons = new wxBoxSizer(wxHORIZONTAL);
    downloadButtons->Add(add(new wxButton(this, IDC_DOWNLOAD, "DownLoad")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_STOP, "Stop")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_DELETE_LIST, "Delete List")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_RETRY, "Retry")), 0, wxALL, 2);
    downloadBox->Add(downloadButtons, 0, wxALL, 2);
    bottom->Add(downloadBox, 1, wxEXPAND | wxALL, 4);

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
            QuietScope quiet(*this);
            m_page->OnPreferencesSaved(startChanged);
        }
    });
    for (int id : {IDC_SEARCH_MODE, IDC_DOWNLOAD_MODE, IDC_WORLDWIDE, IDC_EP, IDC_WIPO})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!Quiet())
                m_page->OnModeChanged();
        });
    for (int id : {IDC_FULL, IDC_SECTIONS})
        Control(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (!Quiet())
                m_page->OnScopeChanged();
        });
    Control(IDC_IMAGES)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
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

wxWindow* CreateEpoPage(wxWindow* parent, offices::OfficeShell& shell,
                        EpoPanel::PreferencesRunner onPreferences) {
    return new EpoPanel(parent, shell, std::move(onPreferences));
}

void ActivateEpoPage(wxWindow* page) {
    if (auto* panel = dynamic_cast<EpoPanel*>(page))
        panel->Page().OnSetActive();
}
