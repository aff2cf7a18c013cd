/*
 * Lays out the CIPO tab and ties its controls to the page core. The constructor builds the
 * controls, then creates the core with the panel as its view, and afterwards events flow to the
 * core while the core reads and writes control texts by id. The country box is handled apart from
 * the text fields: it is built, wired and accessed by its own code. Two free functions let the
 * main window create and activate the tab through a plain wxWindow pointer.
 */
#include "cipoui/CipoPanel.h"

#include "officesui/PanelBuilder.h"
#include "shell/CodeTables.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <span>

using namespace cipo;
using offices::PanelBuilder;

namespace {

// Two columns of fields, left column first.
const PanelBuilder::Field kFields[11] = {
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
    : OfficePanel(parent, wxColour(193, 224, 255), std::move(onPreferences)) {
    // The controls come first because Start needs the roles that BuildControls returns.
    const PanelBuilder::Roles made = BuildControls();
    Start(std::make_unique<CPage_CIPO>(*this, shell), made);
    // The country box is not in kFields, so its change and focus events are connected here. The
    // focus handler looks up m_page when it runs, not when it is set up.
    Forward({IDC_COUNTRY}, wxEVT_CHOICE, &CPage_CIPO::OnChangeSearchTerms);
    OnFocus(IDC_COUNTRY, [this] { m_page->OnSetfocusField(IDC_COUNTRY); });
}

PanelBuilder::Roles CipoPanel::BuildControls() {
    PanelBuilder build(*this, 4);

    auto& modeBox = build.ModeBox("Search and Download: CIPO-Canadian ");
    modeBox.Add(build.ModeRadio(IDC_SEARCH_MODE, "Search", true), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    modeBox.Add(build.ModeRadio(IDC_DOWNLOAD_MODE, "Download"), 0, wxALL, 4);
    modeBox.Add(build.Edit(IDC_PATENT_NUMBER, wxSize(90, -1)), 0, wxALL, 4);
    // Control finds the edit by its id, so this must follow the line that creates it. The limit
    // holds typed input to eight characters.
    static_cast<wxTextCtrl*>(Control(IDC_PATENT_NUMBER))->SetMaxLength(8);
    build.EndModeBox(IDC_PREFERENCES);

    auto& searchBox = build.SearchBox();
    // Four columns with gaps of 4 between rows and 6 between columns. Columns count from 0, so 1
    // and 3 take the extra width when the window grows.
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    build.SearchFields(*grid, kFields, wxSize(130, -1));
    wxArrayString countries;
    // The table's order becomes the order of the choice's items, so moving an entry moves its
    // index too.
    for (const char* name : codes::kCipoCountryItems)
        countries.Add(name);
    grid->Add(build.Label("inventor Country"), 0, wxALIGN_CENTER_VERTICAL);
    auto* country = new wxChoice(this, IDC_COUNTRY, wxDefaultPosition, wxSize(130, -1), countries);
    // Selecting the first item gives GetText a text to return from the start. wxWidgets sends no
    // choice event for a selection made in code.
    country->SetSelection(0);
    grid->Add(Add(country), 1, wxEXPAND);
    searchBox.Add(grid, 0, wxEXPAND | wxALL, 4);
    auto* search = build.Button(IDC_SEARCH, "Search");
    // As the default button, Search also responds to Enter.
    search->SetDefault();
    build.ButtonRow(searchBox,
                    {search, build.Button(IDC_NEXT, "Next 500"), build.Button(IDC_SEARCH_ALL, "Search All"),
                     build.Button(IDC_STOP_SEARCH, "Stop Search"), build.Button(IDC_RESET, "Reset")});
    // The hint line keeps its room whether it shows or not.
    auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
    hintRow->SetMinSize(wxSize(-1, 22));
    hintRow->Add(Add(new wxStaticText(this, IDC_HINT, "")), 1, wxALIGN_CENTER_VERTICAL);
    searchBox.Add(hintRow, 0, wxEXPAND | wxALL, 4);
    build.Results(IDC_RESULTS, {{"Num", {"1000"}}, {"Patent Number", {"20000000000"}}, {"Title", {}}});

    auto* downloads = build.DownloadCentre(
        IDC_DOWNLOADS, {{"No", {"1000"}}, {"Patent", {"20000000"}}, {"Download Status", {}}},
        {{IDC_DOWNLOAD, "DownLoad"},
         {IDC_STOP, "Stop"},
         {IDC_DELETE_LIST, "Delete List"},
         {IDC_RETRY, "Retry"}});
    // Only the height has a minimum; -1 leaves the width to the sizer. FromDIP scales 120 to the
    // display's resolution.
    downloads->SetMinSize(wxSize(-1, FromDIP(120)));

    build.OptionBox(wxVERTICAL, 84);
    auto& options = build.OptionGrid(4, 4, 6);
    build.FormatWithStatus(options, {IDC_HTML, "HTML", IDC_HTML_STATUS});
    build.FormatWithStatus(options, {IDC_IMAGES, "Images", IDC_IMAGES_STATUS});
    build.ScopeRow(options, IDC_FULL, "Full", IDC_SECTIONS);
    // The cover check carries its own text "Cov" and stands with the label "cov"; the other
    // checks show their label as their text.
    auto* cover = new wxBoxSizer(wxHORIZONTAL);
    cover->Add(build.SectionCheck(IDC_COVER_CHECK, "Cov"), 0, wxALIGN_CENTER_VERTICAL);
    cover->Add(build.Label("cov"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    options.Add(cover, 0, wxALIGN_CENTER_VERTICAL);
    options.Add(build.StatusBox(IDC_COVER_STATUS));
    const char* const labels[] = {"abs", "clm", "desc", "drw", "rep"};
    // Both id tables start with the cover section, which was placed by hand above, so subspan(1)
    // skips it in each. The five labels pair with the remaining ids by position; a new or moved
    // section needs the same change in all three lists.
    build.Sections(options, std::span(kSectionCheckIds).subspan(1), labels,
                   std::span(kSectionStatusIds).subspan(1));
    build.Finish();
    SetMinSize(wxSize(900, 520));
    return build.Made();
}

void CipoPanel::SetText(int id, std::string_view text) {
    // The cast gives null for other kinds of control, which then take the base class's path. A
    // text that matches no item leaves the selection unchanged.
    if (auto* choice = dynamic_cast<wxChoice*>(Control(id))) {
        QuietScope quiet(*this);
        // The length is passed along because a string_view need not end in a NUL.
        choice->SetStringSelection(wxString::FromUTF8(text.data(), text.size()));
        return;
    }
    WxPageView::SetText(id, text);
}

std::string CipoPanel::GetText(int id) const {
    // With nothing selected the result is an empty string. The text is copied into a std::string
    // before the temporary UTF-8 buffer goes away.
    if (auto* choice = dynamic_cast<wxChoice*>(Control(id)))
        return std::string(choice->GetStringSelection().utf8_str());
    return WxPageView::GetText(id);
}

wxWindow* CreateCipoPage(wxWindow* parent, offices::OfficeShell& shell,
                         CipoPanel::PreferencesRunner onPreferences) {
    // The parent window owns the panel and destroys it with its other children, so the caller must
    // not delete the returned pointer.
    return new CipoPanel(parent, shell, std::move(onPreferences));
}

void ActivateCipoPage(wxWindow* page) {
    // The page must be one made by CreateCipoPage, since the panel type is fixed here and the
    // parameter does not show it.
    offices::ActivateOfficePage<CipoPanel>(page);
}
