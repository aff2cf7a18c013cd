#include "usptoui/UsptoPanel.h"

#include "desktopwx/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace uspto;

namespace {

const int kCombos[] = {IDC_OPERATOR, IDC_FIELD1, IDC_FIELD2, IDC_YEARS, IDC_PATENT_TYPE};

} // namespace

UsptoPanel::UsptoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences)
    : WxPageView(parent), m_onPreferences(std::move(onPreferences)) {
    SetBackgroundColour(wxColour(157, 255, 255));
    BuildControls();
    m_page = std::make_unique<CPage_USPTO>(*this, shell);
    m_page->FillCombo = [this](int id, const std::vector<std::string>& items) {
        QuietScope quiet(*this);
        if (wxChoice* choice = Combo(id)) {
            const int selection = choice->GetSelection();
            choice->Clear();
            for (const auto& item : items)
                choice->Append(desktopwx::ToWx(item));
            choice->SetSelection(selection >= 0 && selection < static_cast<int>(items.size()) ? selection
                                                                                              : 0);
        }
    };
    {
        QuietScope quiet(*this);
        m_page->OnInitDialog();
    }
    BindEvents();
}

UsptoPanel::~UsptoPanel() = default;

wxChoice* UsptoPanel::Combo(int id) const {
    for (int combo : kCombos) {
        if (combo == id)
            return dynamic_cast<wxChoice*>(Control(id));
    }
    return nullptr;
}

void UsptoPanel::SetCheck(int id, int checked) {
    if (wxChoice* choice = Combo(id)) {
        QuietScope quiet(*this);
        if (checked >= 0 && checked < static_cast<int>(choice->GetCount()))
            choice->SetSelection(checked);
        return;
    }
    WxPageView::SetCheck(id, checked);
}

void UsptoPanel::SetText(int id, std::string_view text) {
    WxPageView::SetText(id, text);
    if (id == IDC_HINT) {
        if (auto* hint = dynamic_cast<wxStaticText*>(Control(IDC_HINT)); hint && hint->GetClientSize().x > 0)
            hint->Wrap(hint->GetClientSize().x - 4);
    }
}

int UsptoPanel::GetCheck(int id) const {
    if (wxChoice* choice = Combo(id))
        return std::max(0, choice->GetSelection());
    return WxPageView::GetCheck(id);
}

void UsptoPanel::BuildControls() {
    auto add = [this](auto* w) { return Add(w); };
    auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, text); };
    auto* top = new wxBoxSizer(wxVERTICAL);

    // Mode, database and the typed number.
    auto* modeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Search or Download");
    modeBox->Add(
        add(new wxRadioButton(this, IDC_MODE_SEARCH, "Search", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
        0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->Add(add(new wxRadioButton(this, IDC_MODE_DOWNLOAD, "Download")), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->AddSpacer(16);
    modeBox->Add(
        add(new wxRadioButton(this, IDC_ISSUED, "issued", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)), 0,
        wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->Add(add(new wxRadioButton(this, IDC_APPLIED, "applied")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->AddSpacer(16);
    modeBox->Add(label("patent type"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->Add(add(new wxChoice(this, IDC_PATENT_TYPE)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->Add(label("patent number"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    auto* number = add(new wxTextCtrl(this, IDC_NUMBER));
    number->SetMaxLength(11);
    modeBox->Add(number, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox->AddStretchSpacer();
    modeBox->Add(add(new wxButton(this, IDC_PREFERENCES, "Preferences")), 0, wxALL | wxALIGN_CENTER_VERTICAL,
                 4);
    top->Add(modeBox, 0, wxEXPAND | wxALL, 4);

    // Search centre beside the result list: each term with its field on one row.
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* searchBox = new wxStaticBoxSizer(wxVERTICAL, this, "Search Center");
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    grid->AddGrowableCol(1);
    grid->Add(label("Term 1"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(
        add(new wxTextCtrl(this, IDC_TERM1, "", wxDefaultPosition, wxSize(170, -1), wxTE_PROCESS_ENTER)), 1,
        wxEXPAND);
    grid->Add(label("in Field 1"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(add(new wxChoice(this, IDC_FIELD1, wxDefaultPosition, wxSize(200, -1))), 0, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(add(new wxChoice(this, IDC_OPERATOR)), 0);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(label("Term 2"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(
        add(new wxTextCtrl(this, IDC_TERM2, "", wxDefaultPosition, wxSize(170, -1), wxTE_PROCESS_ENTER)), 1,
        wxEXPAND);
    grid->Add(label("in Field 2"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(add(new wxChoice(this, IDC_FIELD2, wxDefaultPosition, wxSize(200, -1))), 0, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(label("Years"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(add(new wxChoice(this, IDC_YEARS)), 0, wxEXPAND);
    searchBox->Add(grid, 0, wxEXPAND | wxALL, 4);
    auto* searchButtons = new wxBoxSizer(wxHORIZONTAL);
    searchButtons->Add(add(new wxButton(this, IDC_SEARCH, "Search")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_NEXT, "Next 50")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_STOP_SEARCH, "Stop Search")), 0, wxALL, 2);
    searchButtons->Add(add(new wxButton(this, IDC_RESET, "Reset")), 0, wxALL, 2);
    auto* searchAll = add(new wxButton(this, IDC_SEARCH_ALL, "Search All"));
    searchAll->Hide();
    searchBox->Add(searchButtons, 0, wxALL, 2);
    // The hint line has its own room below the buttons; its text wraps inside it.
    searchBox->Add(add(new wxStaticText(this, IDC_HINT, "", wxDefaultPosition, wxSize(-1, 40),
                                        wxBORDER_SIMPLE | wxST_NO_AUTORESIZE)),
                   0, wxEXPAND | wxALL, 4);
    middle->Add(searchBox, 0, wxEXPAND | wxALL, 4);

    auto* results = add(new offices::ReportList(
        this, IDC_RESULTS,
        {{"Num", {"2345"}}, {"Patent Number", {"20010000001", "Patent NumberWW"}}, {"Title", {}}}, true));
    results->SetMinSize(wxSize(420, 160));
    middle->Add(results, 1, wxEXPAND | wxALL, 4);
    top->Add(middle, 3, wxEXPAND);

    // Download centre beside the options.
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download Center");
    auto* downloads = add(new offices::ReportList(this, IDC_DOWNLOADS,
                                                  {{"No", {"500"}},
                                                   {"Patent", {"20010000001"}},
                                                   {"Download Status", {"Processing Drawiing Section..."}}}));
    downloads->SetMinSize(wxSize(360, 110));
    downloadBox->Add(downloads, 1, wxEXPAND | wxALL, 2);
    auto* downloadButtons = new wxBoxSizer(wxHORIZONTAL);
    downloadButtons->Add(add(new wxButton(this, IDC_DELETE_LIST, "Delete List")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_STOP, "Stop")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_DOWNLOAD, "DownLoad")), 0, wxALL, 2);
    downloadButtons->Add(add(new wxButton(this, IDC_RETRY, "Retry")), 0, wxALL, 2);
    downloadBox->Add(downloadButtons, 0, wxALL, 2);
    bottom->Add(downloadBox, 1, wxEXPAND | wxALL, 4);

    auto* optionBox = new wxStaticBoxSizer(wxVERTICAL, this, "DownLoad Options");
    auto* options = new wxFlexGridSizer(4, 4, 6);
    auto status = [&](int id) {
        return add(new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(120, -1), wxTE_READONLY));
    };
    options->Add(add(new wxCheckBox(this, IDC_TEXT, "Text")), 0, wxALIGN_CENTER_VERTICAL);
    options->Add(status(IDC_TEXT_STATUS));
    options->Add(add(new wxCheckBox(this, IDC_IMAGES, "Images")), 0, wxALIGN_CENTER_VERTICAL);
    options->Add(status(IDC_IMAGES_STATUS));
    options->Add(add(new wxRadioButton(this, IDC_ALL, "All", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
                 0, wxALIGN_CENTER_VERTICAL);
    options->Add(add(new wxRadioButton(this, IDC_SECTIONS, "Sections")), 0, wxALIGN_CENTER_VERTICAL);
    options->AddSpacer(0);
    options->AddSpacer(0);
    const std::pair<int, const char*> sections[] = {
        {IDC_FRONT, "front"}, {IDC_DRAWINGS, "drw"}, {IDC_SPEC, "spec"}, {IDC_CLAIMS, "clm"}};
    const int boxes[] = {IDC_FRONT_STATUS, IDC_DRAWINGS_STATUS, IDC_SPEC_STATUS, IDC_CLAIMS_STATUS};
    for (int s = 0; s < kSectionCount; ++s) {
        options->Add(add(new wxCheckBox(this, sections[s].first, sections[s].second)), 0,
                     wxALIGN_CENTER_VERTICAL);
        options->Add(status(boxes[s]));
    }
    optionBox->Add(options, 0, wxALL, 4);
    bottom->Add(optionBox, 0, wxEXPAND | wxALL, 4);
    top->Add(bottom, 2, wxEXPAND);
    SetSizer(top);
    // Wide enough that the status line shows a whole result title such as
    // "Currently Displaying Results: 2301 -- 2345 out of 2345".
    SetMinSize(wxSize(1060, -1));
}

void UsptoPanel::BindEvents() {
    auto button = [this](int id, void (CPage_USPTO::*handler)()) {
        Control(id)->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (m_page.get()->*handler)(); });
    };
    button(IDC_SEARCH, &CPage_USPTO::OnSearch);
    button(IDC_NEXT, &CPage_USPTO::OnNext);
    button(IDC_STOP_SEARCH, &CPage_USPTO::OnStopSearch);
    button(IDC_RESET, &CPage_USPTO::OnReset);
    button(IDC_DOWNLOAD, &CPage_USPTO::OnDownload);
    button(IDC_STOP, &CPage_USPTO::OnStopDownload);
    button(IDC_DELETE_LIST, &CPage_USPTO::OnDeleteList);
    button(IDC_RETRY, &CPage_USPTO::OnRetry);
    Control(IDC_PREFERENCES)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_page->Busy() || !m_onPreferences)
            return;
        bool startChanged = false;
        if (m_onPreferences(this, startChanged)) {
            QuietScope quiet(*this);
            m_page->OnPreferencesSaved(startChanged);
        }
    });
    auto on = [this](int id, const auto& type, void (CPage_USPTO::*handler)()) {
        Control(id)->Bind(type, [this, handler](wxCommandEvent&) {
            if (!Quiet())
                (m_page.get()->*handler)();
        });
    };
    for (int id : {IDC_MODE_SEARCH, IDC_MODE_DOWNLOAD, IDC_ISSUED, IDC_APPLIED})
        on(id, wxEVT_RADIOBUTTON, &CPage_USPTO::OnModeChanged);
    for (int id : {IDC_ALL, IDC_SECTIONS})
        on(id, wxEVT_RADIOBUTTON, &CPage_USPTO::OnScopeChanged);
    on(IDC_IMAGES, wxEVT_CHECKBOX, &CPage_USPTO::OnFormatChanged);
    for (int id : {IDC_FRONT, IDC_DRAWINGS, IDC_SPEC, IDC_CLAIMS})
        on(id, wxEVT_CHECKBOX, &CPage_USPTO::OnSectionChanged);
    on(IDC_TERM1, wxEVT_TEXT, &CPage_USPTO::OnChangeSearchTerms);
    on(IDC_TERM2, wxEVT_TEXT, &CPage_USPTO::OnChangeSearchTerms);
    on(IDC_OPERATOR, wxEVT_CHOICE, &CPage_USPTO::OnChangeSearchTerms);
    on(IDC_FIELD1, wxEVT_CHOICE, &CPage_USPTO::OnSelchangeField1);
    on(IDC_FIELD2, wxEVT_CHOICE, &CPage_USPTO::OnSelchangeField2);
    on(IDC_YEARS, wxEVT_CHOICE, &CPage_USPTO::OnSelchangeYears);
    on(IDC_PATENT_TYPE, wxEVT_CHOICE, &CPage_USPTO::OnSelchangePatentType);
    on(IDC_NUMBER, wxEVT_TEXT, &CPage_USPTO::OnChangePatentNumber);
    Control(IDC_TERM1)->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (!Quiet())
            m_page->OnSetfocusTerm1();
    });
    Control(IDC_TERM2)->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (!Quiet())
            m_page->OnSetfocusTerm2();
    });
    // Enter in a term searches, as the default button would.
    for (int id : {IDC_TERM1, IDC_TERM2})
        Control(id)->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
            if (!Quiet() && IsEnabled(IDC_SEARCH))
                m_page->OnSearch();
        });
    List(IDC_RESULTS)->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
        if (!Quiet())
            CallAfter([this] { m_page->OnClickResultList(); });
    });
    List(IDC_DOWNLOADS)->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
        if (!Quiet())
            CallAfter([this] { m_page->OnClickDownloadList(); });
    });
}

wxWindow* CreateUsptoPage(wxWindow* parent, offices::OfficeShell& shell,
                          UsptoPanel::PreferencesRunner onPreferences) {
    return new UsptoPanel(parent, shell, std::move(onPreferences));
}

void ActivateUsptoPage(wxWindow* page) {
    if (auto* panel = dynamic_cast<UsptoPanel*>(page))
        panel->Page().OnSetActive();
}
