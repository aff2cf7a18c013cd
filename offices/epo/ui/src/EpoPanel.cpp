#include "epoui/EpoPanel.h"

#include "officesui/PanelBuilder.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <span>

using namespace epo;
using offices::PanelBuilder;

namespace {

const PanelBuilder::Field kFields[10] = {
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
    : OfficePanel(parent, wxColour(255, 204, 204), std::move(onPreferences)) {
    Start(std::make_unique<CPage_EPO>(*this, shell), BuildControls());
}

PanelBuilder::Roles EpoPanel::BuildControls() {
    const int gap = FromDIP(4);
    PanelBuilder build(*this, gap);

    auto& modeBox = build.ModeBox("Search and Download-ESP@CENET");
    const int modeFlags = wxALL | wxALIGN_CENTER_VERTICAL;
    modeBox.Add(build.ModeRadio(IDC_SEARCH_MODE, "Search", true), 0, modeFlags, gap);
    modeBox.Add(build.ModeRadio(IDC_DOWNLOAD_MODE, "Download"), 0, modeFlags, gap);
    modeBox.AddSpacer(6 * gap);
    modeBox.Add(build.ModeRadio(IDC_WORLDWIDE, "Worldwide", true), 0, modeFlags, gap);
    modeBox.Add(build.ModeRadio(IDC_EP, "EP"), 0, modeFlags, gap);
    modeBox.Add(build.ModeRadio(IDC_WIPO, "WIPO"), 0, modeFlags, gap);
    build.EndModeBox(IDC_PREFERENCES);

    // The search fields in two columns of five, each edit wide enough for the longest example
    // of its hint.
    auto& searchBox = build.SearchBox();
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    const int editWidth = GetTextExtent("GB19950008026, GB").GetWidth() + 4 * gap;
    for (size_t column = 0; column < 2; ++column) {
        auto* grid = new wxFlexGridSizer(2, gap, gap);
        grid->AddGrowableCol(1);
        build.SearchFields(*grid, std::span(kFields).subspan(column * 5, 5), wxSize(editWidth, -1));
        fields->Add(grid, 1, wxEXPAND | (column == 0 ? wxRIGHT : 0), 3 * gap);
    }
    searchBox.Add(fields, 0, wxEXPAND | wxALL, gap);
    build.ButtonRow(searchBox,
                    {build.Button(IDC_SEARCH, "Search"), build.Button(IDC_NEXT, "Next 15"),
                     build.Button(IDC_STOP_SEARCH, "Stop Search"), build.Button(IDC_RESET, "Reset")});
    // The hint line has room for its two lines whether it shows or not, so nothing moves
    // and nothing is drawn over when it appears.
    auto* hint = Add(new wxStaticText(this, IDC_HINT, ""));
    hint->SetMinSize(wxSize(-1, 2 * GetCharHeight() + gap));
    searchBox.Add(hint, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, gap);
    auto* results =
        build.Results(IDC_RESULTS, {{"Num", {"500"}}, {"Patent Number", {"WO2004012345A1"}}, {"Title", {}}});
    // Room for the fixed columns and a title of some forty letters.
    results->SetMinSize(wxSize(results->MinimumWidth() + results->TextWidth(std::string(40, 'n')), -1));

    auto* downloads = build.DownloadCentre(
        IDC_DOWNLOADS,
        {{"No", {"500"}}, {"Patent Number", {"WO2004012345A1"}}, {"Kind", {}}, {"Download Status", {}}},
        {{IDC_DOWNLOAD, "DownLoad"},
         {IDC_STOP, "Stop"},
         {IDC_DELETE_LIST, "Delete List"},
         {IDC_RETRY, "Retry"}});
    // Four rows show below the header.
    downloads->SetMinSize(
        wxSize(downloads->MinimumWidth() + downloads->TextWidth("Saving Description->1234567"),
               6 * (GetCharHeight() + 2 * gap)));

    // Options in two columns: the format checks and the scope radios, then the five sections;
    // each status box wide enough for its longest text.
    build.OptionBox(wxHORIZONTAL, GetTextExtent("Page Count Error").GetWidth() + 5 * gap);
    auto& formats = build.OptionGrid(2, gap, 2 * gap);
    build.CheckWithStatus(formats, {IDC_HTML, "HTML", IDC_HTML_STATUS});
    build.FormatWithStatus(formats, {IDC_IMAGES, "Fascimile", IDC_PDF_STATUS});
    build.ScopeRadios(formats, IDC_FULL, "Full", IDC_SECTIONS);
    const char* const labels[kSectionCount] = {"biblio", "description", "claims", "drawings", "searchrep"};
    build.Sections(build.OptionGrid(2, gap, 2 * gap), kSectionCheckIds, labels, kSectionStatusIds);
    build.Finish();
    // Wide enough that the status bar below shows the page's longest title whole.
    SetMinSize(wxSize(StatusBarRoom({"Search Complete. Displaying all 500 results( Maximum allowed).",
                                     "Currently Displaying Results: 486 -- 500 out of 9999999",
                                     "ESP@CENET------------->DownLoad"}),
                      -1));
    return build.Made();
}

wxWindow* CreateEpoPage(wxWindow* parent, offices::OfficeShell& shell,
                        EpoPanel::PreferencesRunner onPreferences) {
    return new EpoPanel(parent, shell, std::move(onPreferences));
}

void ActivateEpoPage(wxWindow* page) {
    offices::ActivateOfficePage<EpoPanel>(page);
}
