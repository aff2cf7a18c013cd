// The controls and the frame every office panel lays out: a mode row with Preferences at its
// end, the search centre beside the result list, the download centre beside the download
// options. Each control is created on the panel with the page's id and registered with it; the
// office adds what only it has (its mode radios, its search fields, its hint line, its option
// grid) into the boxes the builder hands back.
//
// The steps run in the order the panel shows them: ModeBox, EndModeBox, SearchBox, Results,
// DownloadCentre, OptionBox, Finish. Controls are created in that order too, so
// the tab order follows the layout. The builder notes which controls play which part for the
// page (Roles), so that offices::OfficePanel binds them to the page's handlers.
#pragma once

#include "officesui/ReportList.h"
#include "officesui/WxPageView.h"

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace offices {

class PanelBuilder {
public:
    // A search field: its edit's id and the label before it.
    struct Field {
        int id;
        const char* label;
    };

    // A check of the download options with its status box.
    struct Option {
        int check;
        const char* label;
        int status;
    };

    // The controls the office panel forwards to one page handler each.
    struct Roles {
        int preferences = 0;
        std::vector<int> modes;        // radios of the top row: OnModeChanged
        std::vector<int> scope;        // the scope radios: OnScopeChanged
        std::vector<int> formats;      // format checks that change the options: OnFormatChanged
        std::vector<int> sections;     // section checks: OnSectionChanged
        std::vector<int> searchFields; // OnChangeSearchTerms, OnSetfocusField; Enter searches
    };

    // `gap` is the border around the boxes; buttons and the download list get half of it.
    PanelBuilder(WxPageView& panel, int gap);

    // What the builder made so far, by the part each control plays.
    const Roles& Made() const { return m_roles; }

    // --- Controls, registered with the panel --------------------------------------------------
    wxButton* Button(int id, const char* label);
    // `first` starts a new group of radios.
    wxRadioButton* Radio(int id, const char* label, bool first = false);
    // A radio of the top row (search or download, a database): a click changes the mode.
    wxRadioButton* ModeRadio(int id, const char* label, bool first = false);
    wxCheckBox* Check(int id, const char* label);
    wxTextCtrl* Edit(int id, const wxSize& size = wxDefaultSize, long style = 0);
    // A read-only box the page writes a status into, as wide as OptionBox says.
    wxTextCtrl* StatusBox(int id);
    // A label of the layout; the page never addresses it, so it is not registered.
    wxStaticText* Label(const char* text);

    // --- Rows and grids -----------------------------------------------------------------------
    // A field as a label and an edit of `size` that grows with the grid's column.
    void LabelledEdit(wxFlexGridSizer& grid, const Field& field, const wxSize& size, long style = 0);
    // The search fields as LabelledEdit makes them; Enter in any of them searches.
    void SearchFields(wxFlexGridSizer& grid, std::span<const Field> fields, const wxSize& size);
    // The options below place their checks and radios in their cells as OptionBox says.
    // A check and its status box, side by side in `grid`.
    void CheckWithStatus(wxSizer& grid, const Option& option);
    // The same for a check that changes which options can be chosen (a page format).
    void FormatWithStatus(wxSizer& grid, const Option& option);
    // A section's check (its status box placed by the office).
    wxCheckBox* SectionCheck(int id, const char* label);
    // Each section's check with its status box, as CheckWithStatus places them; the three
    // spans are in section order and of one length.
    void Sections(wxSizer& grid, std::span<const int> checks, std::span<const char* const> labels,
                  std::span<const int> statuses);
    // The Full/Sections pair of scope radios, side by side.
    void ScopeRadios(wxSizer& grid, int fullId, const char* fullLabel, int sectionsId);
    // The scope radios and two empty cells: a row of its own in a grid of four columns.
    void ScopeRow(wxFlexGridSizer& grid, int fullId, const char* fullLabel, int sectionsId);
    // `buttons` in a row, each with half a gap around it, added to `box` the same way.
    void ButtonRow(wxSizer& box, std::initializer_list<wxWindow*> buttons);

    // --- The frame ------------------------------------------------------------------------------
    // The top row's box; the office adds its mode controls.
    wxStaticBoxSizer& ModeBox(const char* title);
    // Preferences at the far end of the top row (placed by `flags`), and the row into the panel.
    void EndModeBox(int preferencesId, int flags = wxALL);
    // The search centre; the office adds its fields, ButtonRow of its search buttons and hint.
    wxStaticBoxSizer& SearchBox(const char* title = "Search Centre");
    // The result list beside the search centre; the row takes `proportion` of the height.
    ReportList* Results(int id, const std::vector<ReportList::Column>& columns, bool multiple = false,
                        int proportion = 1);
    // The download centre: its list above its buttons (id and label, in the order given).
    ReportList* DownloadCentre(int id, const std::vector<ReportList::Column>& columns,
                               std::initializer_list<std::pair<int, const char*>> buttons,
                               const char* title = "Download Centre");
    // The download options' box beside the download centre: its status boxes `statusWidth`
    // wide, its checks and radios placed in their cells by `flags`. The office adds its grids.
    wxStaticBoxSizer& OptionBox(int orient, int statusWidth, int flags = wxALIGN_CENTER_VERTICAL);
    // A grid in the options' box, with a gap around it.
    wxFlexGridSizer& OptionGrid(int columns, int vgap, int hgap);
    // The bottom row (taking `proportion` of the height) into the panel; the panel's sizer set.
    void Finish(int proportion = 0);

    int Gap() const { return m_gap; }

private:
    WxPageView& m_panel;
    int m_gap;
    wxBoxSizer* m_top;
    wxStaticBoxSizer* m_modeBox = nullptr;
    wxBoxSizer* m_middle = nullptr;
    wxStaticBoxSizer* m_searchBox = nullptr;
    wxBoxSizer* m_bottom = nullptr;
    wxStaticBoxSizer* m_downloadBox = nullptr;
    wxStaticBoxSizer* m_optionBox = nullptr;
    int m_statusWidth = -1;
    int m_optionFlags = 0;
    Roles m_roles;
};

} // namespace offices
