/*
 * Lays out the tab's controls and connects them in both directions to a CPage_USPTO core, which
 * addresses them by id. Construction runs in a fixed order: build the controls, create the page,
 * give it a way to fill combos, start it, then bind the events. From then on user events go to the
 * page's handlers, and its changes come back through SetText, SetCheck and FillCombo. The ids in
 * kCombos decide which controls use the check value as a list position.
 */
#include "usptoui/UsptoPanel.h"

#include "desktopwx/WxText.h"
#include "officesui/PanelBuilder.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace uspto;

namespace {

// A wxChoice added in BuildControls must be listed here too; otherwise Combo returns null for it,
// FillCombo ignores it, and SetCheck and GetCheck pass it to the base class.
const int kCombos[] = {IDC_OPERATOR, IDC_FIELD1, IDC_FIELD2, IDC_YEARS, IDC_PATENT_TYPE};

} // namespace

UsptoPanel::UsptoPanel(wxWindow* parent, offices::OfficeShell& shell, PreferencesRunner onPreferences)
    : OfficePanel(parent, wxColour(157, 255, 255), std::move(onPreferences)) {
    const offices::PanelBuilder::Roles made = BuildControls();
    auto page = std::make_unique<CPage_USPTO>(*this, shell);
    // Refills a combo but keeps the selected position, not the selected text. Clear drops the
    // selection, so it is read first. With position 3 selected, a new list of 5 entries keeps 3,
    // while a list of 3 entries falls back to 0, as does a combo with nothing selected (-1).
    page->FillCombo = [this](int id, const std::vector<std::string>& items) {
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
    Start(std::move(page), made);
    BindEvents();
}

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
        // A position outside the list leaves the selection alone: with 3 entries, 0 to 2 are
        // accepted. The return applies either way, so a combo that was found does not reach the
        // base class.
        if (checked >= 0 && checked < static_cast<int>(choice->GetCount()))
            choice->SetSelection(checked);
        return;
    }
    WxPageView::SetCheck(id, checked);
}

void UsptoPanel::SetText(int id, std::string_view text) {
    WxPageView::SetText(id, text);
    if (id == IDC_HINT) {
        // Wrap puts line breaks into the label, so the full text has to be set first. The control
        // has wxST_NO_AUTORESIZE, which keeps its width from following the text. A client width of
        // 300 wraps at 296; while the width is still 0 the text stays unwrapped.
        if (auto* hint = dynamic_cast<wxStaticText*>(Control(IDC_HINT)); hint && hint->GetClientSize().x > 0)
            hint->Wrap(hint->GetClientSize().x - 4);
    }
}

// wxChoice reports -1 when nothing is selected; the page then gets 0, the same as for the first
// entry.
int UsptoPanel::GetCheck(int id) const {
    if (wxChoice* choice = Combo(id))
        return std::max(0, choice->GetSelection());
    return WxPageView::GetCheck(id);
}

offices::PanelBuilder::Roles UsptoPanel::BuildControls() {
    offices::PanelBuilder build(*this, 4);
    auto combo = [this](int id, const wxSize& size = wxDefaultSize) {
        return Add(new wxChoice(this, id, wxDefaultPosition, size));
    };

    // Mode, database and the typed number.
    auto& modeBox = build.ModeBox("Search or Download");
    const int modeFlags = wxALL | wxALIGN_CENTER_VERTICAL;
    modeBox.Add(build.ModeRadio(IDC_MODE_SEARCH, "Search", true), 0, modeFlags, 4);
    modeBox.Add(build.ModeRadio(IDC_MODE_DOWNLOAD, "Download"), 0, modeFlags, 4);
    modeBox.AddSpacer(16);
    modeBox.Add(build.ModeRadio(IDC_ISSUED, "issued", true), 0, modeFlags, 4);
    modeBox.Add(build.ModeRadio(IDC_APPLIED, "applied"), 0, modeFlags, 4);
    modeBox.AddSpacer(16);
    modeBox.Add(build.Label("patent type"), 0, modeFlags, 4);
    modeBox.Add(combo(IDC_PATENT_TYPE), 0, modeFlags, 4);
    modeBox.Add(build.Label("patent number"), 0, modeFlags, 4);
    auto* number = build.Edit(IDC_NUMBER);
    // Eleven characters hold a number such as 20010000001, the sample given for the result columns
    // below.
    number->SetMaxLength(11);
    modeBox.Add(number, 0, modeFlags, 4);
    build.EndModeBox(IDC_PREFERENCES, modeFlags);

    // Search centre beside the result list: each term with its field on one row.
    auto& searchBox = build.SearchBox("Search Center");
    // Four columns, filled left to right and row by row. A labelled edit takes two cells, its
    // caption and its field. The spacers stand for empty cells, and leaving one out would shift
    // everything after it.
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    grid->AddGrowableCol(1);
    const wxSize termSize(170, -1), fieldSize(200, -1);
    build.LabelledEdit(*grid, {IDC_TERM1, "Term 1"}, termSize, wxTE_PROCESS_ENTER);
    grid->Add(build.Label("in Field 1"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(combo(IDC_FIELD1, fieldSize), 0, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(combo(IDC_OPERATOR), 0);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    build.LabelledEdit(*grid, {IDC_TERM2, "Term 2"}, termSize, wxTE_PROCESS_ENTER);
    grid->Add(build.Label("in Field 2"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(combo(IDC_FIELD2, fieldSize), 0, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(build.Label("Years"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(combo(IDC_YEARS), 0, wxEXPAND);
    searchBox.Add(grid, 0, wxEXPAND | wxALL, 4);
    build.ButtonRow(searchBox,
                    {build.Button(IDC_SEARCH, "Search"), build.Button(IDC_NEXT, "Next 50"),
                     build.Button(IDC_STOP_SEARCH, "Stop Search"), build.Button(IDC_RESET, "Reset")});
    // Search All has no place on this tab; the page still addresses it.
    build.Button(IDC_SEARCH_ALL, "Search All")->Hide();
    // The hint line has its own room below the buttons; its text wraps inside it.
    searchBox.Add(Add(new wxStaticText(this, IDC_HINT, "", wxDefaultPosition, wxSize(-1, 40),
                                       wxBORDER_SIMPLE | wxST_NO_AUTORESIZE)),
                  0, wxEXPAND | wxALL, 4);
    auto* results = build.Results(
        IDC_RESULTS,
        {{"Num", {"2345"}}, {"Patent Number", {"20010000001", "Patent NumberWW"}}, {"Title", {}}}, true, 3);
    results->SetMinSize(wxSize(420, 160));

    // Download centre beside the options.
    auto* downloads = build.DownloadCentre(IDC_DOWNLOADS,
                                           {{"No", {"500"}},
                                            {"Patent", {"20010000001"}},
                                            {"Download Status", {"Processing Drawiing Section..."}}},
                                           {{IDC_DELETE_LIST, "Delete List"},
                                            {IDC_STOP, "Stop"},
                                            {IDC_DOWNLOAD, "DownLoad"},
                                            {IDC_RETRY, "Retry"}},
                                           "Download Center");
    downloads->SetMinSize(wxSize(360, 110));

    build.OptionBox(wxVERTICAL, 120);
    auto& options = build.OptionGrid(4, 4, 6);
    build.CheckWithStatus(options, {IDC_TEXT, "Text", IDC_TEXT_STATUS});
    build.FormatWithStatus(options, {IDC_IMAGES, "Images", IDC_IMAGES_STATUS});
    build.ScopeRow(options, IDC_ALL, "All", IDC_SECTIONS);
    // In the order of the download choices.
    const int checks[] = {IDC_FRONT, IDC_DRAWINGS, IDC_SPEC, IDC_CLAIMS};
    // The three arrays are matched by position: index 1 is IDC_DRAWINGS, IDC_DRAWINGS_STATUS and
    // "drw". A section that is added or moved must change in all of them.
    const int boxes[] = {IDC_FRONT_STATUS, IDC_DRAWINGS_STATUS, IDC_SPEC_STATUS, IDC_CLAIMS_STATUS};
    const char* const labels[] = {"front", "drw", "spec", "clm"};
    build.Sections(options, checks, labels, boxes);
    build.Finish(2);
    // Wide enough that the status line shows a whole result title such as
    // "Currently Displaying Results: 2301 -- 2345 out of 2345".
    SetMinSize(wxSize(1060, -1));
    return build.Made();
}

void UsptoPanel::BindEvents() {
    BindButton(IDC_RETRY, &CPage_USPTO::OnRetry);
    Forward({IDC_TERM1, IDC_TERM2}, wxEVT_TEXT, &CPage_USPTO::OnChangeSearchTerms);
    // A new operator counts as a change of the search terms, so it shares their handler.
    Forward({IDC_OPERATOR}, wxEVT_CHOICE, &CPage_USPTO::OnChangeSearchTerms);
    Forward({IDC_FIELD1}, wxEVT_CHOICE, &CPage_USPTO::OnSelchangeField1);
    Forward({IDC_FIELD2}, wxEVT_CHOICE, &CPage_USPTO::OnSelchangeField2);
    Forward({IDC_YEARS}, wxEVT_CHOICE, &CPage_USPTO::OnSelchangeYears);
    Forward({IDC_PATENT_TYPE}, wxEVT_CHOICE, &CPage_USPTO::OnSelchangePatentType);
    Forward({IDC_NUMBER}, wxEVT_TEXT, &CPage_USPTO::OnChangePatentNumber);
    OnFocus(IDC_TERM1, [this] { m_page->OnSetfocusTerm1(); });
    OnFocus(IDC_TERM2, [this] { m_page->OnSetfocusTerm2(); });
    // Both fields were created with wxTE_PROCESS_ENTER; without that style wx sends no text-enter
    // event for them.
    EnterSearches(std::initializer_list<int>{IDC_TERM1, IDC_TERM2});
}

// The parent deletes the panel along with its other child windows, so the bare new needs no
// matching delete.
wxWindow* CreateUsptoPage(wxWindow* parent, offices::OfficeShell& shell,
                          UsptoPanel::PreferencesRunner onPreferences) {
    return new UsptoPanel(parent, shell, std::move(onPreferences));
}

void ActivateUsptoPage(wxWindow* page) {
    offices::ActivateOfficePage<UsptoPanel>(page);
}
