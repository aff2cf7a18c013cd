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
    const int gap = FromDIP(4);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* modeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Search and Download-ESP@CENET");
    modeBox->Add(
        add(new wxRadioButton(this, IDC_SEARCH_MODE, "Search", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
        0, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    modeBox->Add(add(new wxRadioButton(this, IDC_DOWNLOAD_MODE, "Download")), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, gap);
    modeBox->AddSpacer(6 * gap);
    modeBox->Add(add(new wxRadioButton(this, IDC_WORLDWIDE, "Worldwide", wxDefaultPosition, wxDefaultSize,
                                       wxRB_GROUP)),
                 0, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    modeBox->Add(add(new wxRadioButton(this, IDC_EP, "EP")), 0, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    modeBox->Add(add(new wxRadioButton(this, IDC_WIPO, "WIPO")), 0, wxALL | wxALIGN_CENTER_VERTICAL, gap);
    modeBox->AddStretchSpacer();
    modeBox->Add(add(new wxButton(this, IDC_PREFERENCES, "Preferences")), 0, wxALL, gap);
    top->Add(modeBox, 0, wxEXPAND | wxALL, gap);

    // The search fields in two columns of five, each edit wide enough for the longest example
    // of its hint.
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* searchBox = new wxStaticBoxSizer(wxVERTICAL, this, "Search Centre");
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    const int editWidth = GetTextExtent("GB19950008026, GB").GetWidth() + 4 * gap;
    for (int column = 0; column < 2; ++column) {
        auto* grid = new wxFlexGridSizer(2, gap, gap);
        grid->AddGrowableCol(1);
        for (int i = column * 5; i < column * 5 + 5; ++i) {
            grid->Add(new wxStaticText(this, wxID_ANY, kFields[i].label), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(add(new wxTextCtrl(this, kFields[i].id, "", wxDefaultPosition, wxSize(editWidth, -1),
                                         wxTE_PROCESS_ENTER)),
                      1, wxEXPAND);
        }
        fields->Add(grid, 1, wxEXPAND | (column == 0 ? wxRIGHT : 0), 3 * gap);
    }
    searchBox->Add(fields, 0, wxEXPAND | wxALL, gap);
    auto* searchButtons = new wxBoxSizer(wxHORIZONTAL);
    searchButtons->Add(add(new wxButton(this, IDC_SEARCH, "Search")), 0, wxALL, gap / 2);
    searchButtons->Add(add(new wxButton(this, IDC_NEXT, "Next 15")), 0, wxALL, gap / 2);
    searchButtons->Add(add(new wxButton(this, IDC_STOP_SEARCH, "Stop Search")), 0, wxALL, gap / 2);
    searchButtons->Add(add(new wxButton(this, IDC_RESET, "Reset")), 0, wxALL, gap / 2);
    searchBox->Add(searchButtons, 0, wxALL, gap / 2);
    // The hint line has room for its two lines whether it shows or not, so nothing moves
    // and nothing is drawn over when it appears.
    auto* hint = add(new wxStaticText(this, IDC_HINT, ""));
    hint->SetMinSize(wxSize(-1, 2 * GetCharHeight() + gap));
    searchBox->Add(hint, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, gap);
    middle->Add(searchBox, 0, wxEXPAND | wxALL, gap);

    auto* results = add(new offices::ReportList(
        this, IDC_RESULTS, {{"Num", {"500"}}, {"Patent Number", {"WO2004012345A1"}}, {"Title", {}}}));
    // Room for the fixed columns and a title of some forty letters.
    results->SetMinSize(wxSize(results->MinimumWidth() + results->TextWidth(std::string(40, 'n')), -1));
    middle->Add(results, 1, wxEXPAND | wxALL, gap);
    top->Add(middle, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download Centre");
    auto* downloads = add(new offices::ReportList(
        this, IDC_DOWNLOADS,
        {{"No", {"500"}}, {"Patent Number", {"WO2004012345A1"}}, {"Kind", {}}, {"Download Status", {}}}));
    // Four rows show below the header.
    downloads->SetMinSize(
        wxSize(downloads->MinimumWidth() + downloads->TextWidth("Saving Description->1234567"),
               6 * (GetCharHeight() + 2 * gap)));
    downloadBox->Add(downloads, 1, wxEXPAND | wxALL, gap / 2);
    auto* downloadButtons = new wxBoxSizer(wxHORIZONTAL);
    downloadButtons->Add(add(new wxButton(this, IDC_DOWNLOAD, "DownLoad")), 0, wxALL, gap / 2);
    downloadButtons->Add(add(new wxButton(this, IDC_STOP, "Stop")), 0, wxALL, gap / 2);
    downloadButtons->Add(add(new wxButton(this, IDC_DELETE_LIST, "Delete List")), 0, wxALL, gap / 2);
    downloadButtons->Add(add(new wxButton(this, IDC_RETRY, "Retry")), 0, wxALL, gap / 2);
    downloadBox->Add(downloadButtons, 0, wxALL, gap / 2);
    bottom->Add(downloadBox, 1, wxEXPAND | wxALL, gap);

    // Options in two columns: the format checks and the scope radios, then the five sections;
    // each status box wide enough for its longest text.
    auto* optionBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "DownLoad Options");
    const int statusWidth = GetTextExtent("Page Count Error").GetWidth() + 5 * gap;
    auto status = [&](int id) {
        return add(new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(statusWidth, -1), wxTE_READONLY));
    };
    auto* formats = new wxFlexGridSizer(2, gap, 2 * gap);
    formats->Add(add(new wxCheckBox(this, IDC_HTML, "HTML")), 0, wxALIGN_CENTER_VERTICAL);
    formats->Add(status(IDC_HTML_STATUS));
    formats->Add(add(new wxCheckBox(this, IDC_IMAGES, "Fascimile")), 0, wxALIGN_CENTER_VERTICAL);
    formats->Add(status(IDC_PDF_STATUS));
    formats->Add(add(new wxRadioButton(this, IDC_FULL, "Full", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
                 0, wxALIGN_CENTER_VERTICAL);
    formats->Add(add(new wxRadioButton(this, IDC_SECTIONS, "Sections")), 0, wxALIGN_CENTER_VERTICAL);
    optionBox->Add(formats, 0, wxALL, gap);
    const std::pair<int, const char*> sections[] = {{IDC_BIBLIO, "biblio"},
                                                    {IDC_DESCRIPTION, "description"},
                                                    {IDC_CLAIMS, "claims"},
                                                    {IDC_DRAWINGS, "drawings"},
                                                    {IDC_SEARCHREP, "searchrep"}};
    auto* sectionGrid = new wxFlexGridSizer(2, gap, 2 * gap);
    for (int s = 0; s < kSectionCount; ++s) {
        sectionGrid->Add(add(new wxCheckBox(this, sections[s].first, sections[s].second)), 0,
                         wxALIGN_CENTER_VERTICAL);
        sectionGrid->Add(status(kSectionStatusIds[s]));
    }
    optionBox->Add(sectionGrid, 0, wxALL, gap);
    bottom->Add(optionBox, 0, wxEXPAND | wxALL, gap);
    top->Add(bottom, 0, wxEXPAND);
    SetSizer(top);
    // Wide enough that the status bar below shows the page's longest title whole.
    SetMinSize(wxSize(StatusBarRoom({"Search Complete. Displaying all 500 results( Maximum allowed).",
                                     "Currently Displaying Results: 486 -- 500 out of 9999999",
                                     "ESP@CENET------------->DownLoad"}),
                      -1));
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
        // Enter in a search field is a click on Search, when Search can be clicked.
        Control(id)->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
            if (!Quiet() && IsEnabled(IDC_SEARCH))
                m_page->OnSearch();
        });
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
