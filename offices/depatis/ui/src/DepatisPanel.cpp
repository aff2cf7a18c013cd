/*
 * Builds the window of the DEPATIS tab and connects it to the page core. The panel is itself the
 * view the core works on, so the core reaches each control by the id it was given in
 * BuildControls. The two free functions let the main window create and activate the page without
 * knowing the panel's type.
 */
#include "depatisui/DepatisPanel.h"

#include "officesui/PanelBuilder.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace depatis;
using offices::PanelBuilder;

namespace {

// Laid out in two columns, as the dialog shows them.
const PanelBuilder::Field kFields[kFieldCount] = {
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
    : OfficePanel(parent, wxColour(146, 204, 204), std::move(onPreferences)) {
    // C++ does not fix which argument is evaluated first, so the core's constructor must not count
    // on the controls being there already.
    Start(std::make_unique<CPage_DEPATIS>(*this, shell), BuildControls());
}

PanelBuilder::Roles DepatisPanel::BuildControls() {
    PanelBuilder build(*this, 4);

    auto& modeBox = build.ModeBox("Search and Download-DEPATIS");
    modeBox.Add(build.ModeRadio(IDC_SEARCH_MODE, "Search", true), 0, wxALL, 4);
    modeBox.Add(build.ModeRadio(IDC_DOWNLOAD_MODE, "Download"), 0, wxALL, 4);
    // The number row of the Download mode; the page keeps it hidden.
    modeBox.Add(build.Edit(IDC_COUNTRY, wxSize(40, -1)), 0, wxALL, 4);
    modeBox.Add(build.Edit(IDC_NUMBER), 0, wxALL, 4);
    modeBox.Add(build.Edit(IDC_KIND, wxSize(40, -1)), 0, wxALL, 4);
    build.EndModeBox(IDC_PREFERENCES);

    auto& searchBox = build.SearchBox();
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    // Only the second column takes up extra width; the first keeps its natural size.
    grid->AddGrowableCol(1);
    build.SearchFields(*grid, kFields, wxSize(170, -1));
    searchBox.Add(grid, 0, wxEXPAND | wxALL, 4);
    build.ButtonRow(searchBox,
                    {build.Button(IDC_SEARCH, "Search"), build.Button(IDC_NEXT, "Next 50"),
                     build.Button(IDC_STOP_SEARCH, "Stop Search"), build.Button(IDC_RESET, "Reset"),
                     build.Button(IDC_SEARCH_ALL, "Search All")});
    // The fixed height keeps room for the hint while its text is empty, and a width of -1 leaves
    // the width to the sizer.
    searchBox.Add(Add(new wxStaticText(this, IDC_HINT, "", wxDefaultPosition, wxSize(-1, 32))), 0,
                  wxEXPAND | wxALL, 4);
    build.Results(
        IDC_RESULTS,
        {{"Num", {"500"}}, {"Patent Number", {"DE102005012345A1"}}, {"Images", {"Images"}}, {"Title", {}}});

    build.DownloadCentre(IDC_DOWNLOADS,
                         {{"No", {"500"}}, {"Patent Number", {"DE102005012345A1"}}, {"Download Status", {}}},
                         {{IDC_DOWNLOAD, "DownLoad"},
                          {IDC_STOP, "Stop"},
                          {IDC_DELETE_LIST, "Delete List"},
                          {IDC_RETRY, "Retry"}});

    // The checks stand at the top of their rows.
    build.OptionBox(wxVERTICAL, 110, 0);
    auto& options = build.OptionGrid(4, 4, 8);
    build.FormatWithStatus(options, {IDC_HTML, "HTML", IDC_HTML_STATUS});
    build.FormatWithStatus(options, {IDC_IMAGES, "Images", IDC_IMAGES_STATUS});
    build.ScopeRow(options, IDC_FULL, "Full", IDC_SECTIONS);
    // Labels, check boxes and status boxes are matched by position, so these names must stay in
    // the order of kSectionCheckIds and kSectionStatusIds. A larger kSectionCount without a new
    // label would leave a null pointer at the end.
    const char* const labels[kSectionCount] = {"front", "bib", "abs", "des", "clm", "drw", "s.r"};
    build.Sections(options, kSectionCheckIds, labels, kSectionStatusIds);
    build.Finish();
    return build.Made();
}

wxWindow* CreateDepatisPage(wxWindow* parent, offices::OfficeShell& shell,
                            DepatisPanel::PreferencesRunner onPreferences) {
    // The parent window owns the panel and deletes it with its other children, so the caller must
    // not delete it.
    return new DepatisPanel(parent, shell, std::move(onPreferences));
}

void ActivateDepatisPage(wxWindow* page) {
    // `page` must be a window that CreateDepatisPage returned, since it is treated as a
    // DepatisPanel.
    offices::ActivateOfficePage<DepatisPanel>(page);
}
