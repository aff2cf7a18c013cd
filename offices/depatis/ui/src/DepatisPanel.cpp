#include "depatisui/DepatisPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace depatis;

namespace {

struct Field {
    int id;
    const char* label;
};
// Laid out in two columns, as the dialog shows them.
const Field kFields[kFieldCount] = {
    {IDC_TITLE, "title"},
    {IDC_BIBLIO_IPC, "bibliographic ipc"},
    {IDC_SEARCH_FILE_IPC, "search file ipc"},
    {IDC_APPLICATION_DATE, "application date"},
    {IDC_FULL_TEXT, "search in full text"},
    {IDC_INVENTOR, "inventor"},
    {IDC_PUBLICATION_DATE, "publication date"},
    {IDC_APPLICANT, "applicant"},
};

} // namespace

DepatisPanel::DepatisPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences)
    : WxPageView(parent), m_onPreferences(std::move(onPreferences)) {
    SetBackgroundColour(wxColour(146, 204, 204));
    BuildControls();
    m_page = std::make_unique<CPage_DEPATIS>(*this, shell);
    {
        QuietScope quiet(*this);
        m_page->OnInitDialog();
    }
    BindEvents();
}

DepatisPanel::~DepatisPanel() = default;

void DepatisPanel::BuildControls() {
    auto add = [this](auto* w) { return Add(w); };
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* modeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Search and Download-DEPATIS");
    modeBox->Add(
        add(new wxRadioButton(this, IDC_SEARCH_MODE, "Search", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
        0, wxALL, 4);
    modeBox->Add(add(new wxRadioButton(this, IDC_DOWNLOAD_MODE, "Download")), 0, wxALL, 4);
    // The number row of the Download mode; the page keeps it hidden.
    modeBox->Add(add(new wxTextCtrl(this, IDC_COUNTRY, "", wxDefaultPosition, wxSize(40, -1))), 0, wxALL, 4);
    modeBox->Add(add(new wxTextCtrl(this, IDC_NUMBER)), 0, wxALL, 4);
    modeBox->Add(add(new wxTextCtrl(this, IDC_KIND, "", wxDefaultPosition, wxSize(40, -1))), 0, wxALL, 4);
    modeBox->AddStretchSpacer();
    modeBox->Add(add(new wxButton(this, IDC_PREFERENCES, "Preferences")), 0, wxALL, 4);
    top->Add(modeBox, 0, wxEXPAND | wxALL, 4);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* searchBox = new wxStaticBoxSizer(wxVERTICAL, this, "Search Centre");
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    grid->AddGrowableCol(1);
    for (const auto& field : kFields) {
        grid->Add(new wxStaticText(this, wxID_ANY, field.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(
            add(new wxTextCtrl(this, field.id, "", wxDefaultPosition, wxSize(170, -1), wxTE_PROCESS_ENTER)),
            1, wxEXPAND);
    }
    searchBox->Add(grid, 0, wxEXPAND | wxALL, 4);
    auto* searchButtons = new wxBoxSizer(wxHORIZONTAL);
    searchButtons->Add(add(new wxButton(this, IDC_SEARCH, "Search")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_NEXT, "Next 50")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_STOP_SEARCH, "Stop Search")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_RESET, "Reset")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_SEARCH_ALL, "Search All")), 0, wxALL, 2);
    searchBox->Add(searchButtons, 0, wxALL, 2);
    searchBox->Add(add(new wxStaticText(this, IDC_HINT, "", wxDefaultPosition, wxSize(-1, 32))), 0,
                   wxEXPAND | wxALL, 4);
    middle->Add(searchBox, 0, wxEXPAND | wxALL, 4);

    auto* results = add(new offices::ReportList(
        this, IDC_RESULTS,
        {{"Num", {"500"}}, {"Patent Number", {"DE102005012345A1"}}, {"Images", {"Images"}}, {"Title", {}}}));
    middle->Add(results, 1, wxEXPAND | wxALL, 4);
    top->Add(middle, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download Centre");
    auto* downloads = add(new offices::ReportList(
        this, IDC_DOWNLOADS,
        {{"No", {"500"}}, {"Patent Number", {"DE102005012345A1"}}, {"Download Status", {}}}));
    downloadBox->Add(downloads, 1, wxEXPAND | wxALL, 2);
    auto* downloadButtons = new wxBoxSizer(wxHORIZONTAL);
    downloadButtons->Add(add(new wxButton(this, IDC_DOWNLOAD, "DownLoad")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_STOP, "Stop")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_DELETE_LIST, "Delete List")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_RETRY, "Retry")), 0, wxALL, 2);
    downloadBox->Add(downloadButtons, 0, wxALL, 2);
    bottom->Add(downloadBox, 1, wxEXPAND | wxALL, 4);

    auto* optionBox = new wxStaticBoxSizer(wxVERTICAL, this, "DownLoad Options");
    auto* options = new wxFlexGridSizer(4, 4, 8);
    auto status = [&](int id) {
        return add(new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(110, -1), wxTE_READONLY));
    };
    options->Add(add(new wxCheckBox(this, IDC_HTML, "HTML")));
    options->Add(status(IDC_HTML_STATUS));
    options->Add(add(new wxCheckBox(this, IDC_IMAGES, "Images")));
    options->Add(status(IDC_IMAGES_STATUS));
    options->Add(
        add(new wxRadioButton(this, IDC_FULL, "Full", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)));
    options->Add(add(new wxRadioButton(this, IDC_SECTIONS, "Sections")));
    options->AddSpacer(0);
    options->AddSpacer(0);
    const char* labels[kSectionCount] = {"front", "bib", "abs", "des", "clm", "drw", "s.r"};
    for (int s = 0; s < kSectionCount; ++s) {
        options->Add(add(new wxCheckBox(this, kSectionCheckIds[s], labels[s])));
        options->Add(status(kSectionStatusIds[s]));
    }
    optionBox->Add(options, 0, wxALL, 4);
    bottom->Add(optionBox, 0, wxEXPAND | wxALL, 4);
    top->Add(bottom, 0, wxEXPAND);
    SetSizer(top);
}

void DepatisPanel::BindEvents() {
    auto button = [this](int id, void (CPage_DEPATIS::*handler)()) {
        Control(id)->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (m_page.get()->*handler)(); });
    };
    button(IDC_SEARCH, &CPage_DEPATIS::OnSearch);
    button(IDC_NEXT, &CPage_DEPATIS::OnNext);
    button(IDC_STOP_SEARCH, &CPage_DEPATIS::OnStopSearch);
    button(IDC_RESET, &CPage_DEPATIS::OnReset);
    button(IDC_DOWNLOAD, &CPage_DEPATIS::OnDownload);
    button(IDC_STOP, &CPage_DEPATIS::OnStopDownload);
    button(IDC_DELETE_LIST, &CPage_DEPATIS::OnDeleteList);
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
        // Enter in a search field searches, as the Search button would.
        Control(id)->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
            if (!Quiet() && Control(IDC_SEARCH)->IsEnabled())
                m_page->OnSearch();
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

wxWindow* CreateDepatisPage(wxWindow* parent, offices::OfficeShell& shell,
                            DepatisPanel::PreferencesRunner onPreferences) {
    return new DepatisPanel(parent, shell, std::move(onPreferences));
}

void ActivateDepatisPage(wxWindow* page) {
    if (auto* panel = dynamic_cast<DepatisPanel*>(page))
        panel->Page().OnSetActive();
}
