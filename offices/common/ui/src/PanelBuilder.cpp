/*
 * Creates an office panel's controls on the panel and nests the sizers that place them, while
 * noting the ids that are later bound to page handlers. The half-built rows wait in member
 * pointers: one step makes a box, the office fills it, and a later step adds it to its row. A step
 * called before the one that makes its box would therefore work on a null pointer. The controls
 * become children of the panel itself; the sizers decide only where they appear.
 */
#include "officesui/PanelBuilder.h"

#include <wx/statbox.h>

namespace offices {

// The top sizer belongs to no window until Finish hands it to the panel.
PanelBuilder::PanelBuilder(WxPageView& panel, int gap)
    : m_panel(panel), m_gap(gap), m_top(new wxBoxSizer(wxVERTICAL)) {}

wxButton* PanelBuilder::Button(int id, const char* label) {
    return m_panel.Add(new wxButton(&m_panel, id, label));
}

wxRadioButton* PanelBuilder::Radio(int id, const char* label, bool first) {
    // wxRB_GROUP begins a group, and radios created after it without the flag join it, so creation
    // order decides which radios exclude each other.
    return m_panel.Add(
        new wxRadioButton(&m_panel, id, label, wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0));
}

wxRadioButton* PanelBuilder::ModeRadio(int id, const char* label, bool first) {
    m_roles.modes.push_back(id);
    return Radio(id, label, first);
}

wxCheckBox* PanelBuilder::Check(int id, const char* label) {
    return m_panel.Add(new wxCheckBox(&m_panel, id, label));
}

wxTextCtrl* PanelBuilder::Edit(int id, const wxSize& size, long style) {
    return m_panel.Add(new wxTextCtrl(&m_panel, id, "", wxDefaultPosition, size, style));
}

wxTextCtrl* PanelBuilder::StatusBox(int id) {
    // The width is -1, wx's default, until OptionBox sets it; a status box made earlier keeps the
    // default width.
    return Edit(id, wxSize(m_statusWidth, -1), wxTE_READONLY);
}

wxStaticText* PanelBuilder::Label(const char* text) {
    return new wxStaticText(&m_panel, wxID_ANY, text);
}

void PanelBuilder::LabelledEdit(wxFlexGridSizer& grid, const Field& field, const wxSize& size, long style) {
    // Each field fills two cells, label then edit, so the grid needs an even number of columns to
    // keep pairs on one row.
    grid.Add(Label(field.label), 0, wxALIGN_CENTER_VERTICAL);
    grid.Add(Edit(field.id, size, style), 1, wxEXPAND);
}

void PanelBuilder::SearchFields(wxFlexGridSizer& grid, std::span<const Field> fields, const wxSize& size) {
    for (const Field& field : fields) {
        // Without wxTE_PROCESS_ENTER the edit sends no wxEVT_TEXT_ENTER, and the Enter binding of
        // OfficePanel would not fire.
        LabelledEdit(grid, field, size, wxTE_PROCESS_ENTER);
        m_roles.searchFields.push_back(field.id);
    }
}

void PanelBuilder::CheckWithStatus(wxSizer& grid, const Option& option) {
    grid.Add(Check(option.check, option.label), 0, m_optionFlags);
    grid.Add(StatusBox(option.status));
}

void PanelBuilder::FormatWithStatus(wxSizer& grid, const Option& option) {
    // Only the check's id is noted; the status box takes no input and needs no handler.
    m_roles.formats.push_back(option.check);
    CheckWithStatus(grid, option);
}

wxCheckBox* PanelBuilder::SectionCheck(int id, const char* label) {
    m_roles.sections.push_back(id);
    return Check(id, label);
}

void PanelBuilder::Sections(wxSizer& grid, std::span<const int> checks, std::span<const char* const> labels,
                            std::span<const int> statuses) {
    // The length of `checks` drives the loop and the other two spans are indexed unchecked, so
    // neither may be shorter. Three sections add six cells: check, status, check, status and so
    // on.
    for (size_t s = 0; s < checks.size(); ++s) {
        grid.Add(SectionCheck(checks[s], labels[s]), 0, m_optionFlags);
        grid.Add(StatusBox(statuses[s]));
    }
}

void PanelBuilder::ScopeRadios(wxSizer& grid, int fullId, const char* fullLabel, int sectionsId) {
    m_roles.scope.insert(m_roles.scope.end(), {fullId, sectionsId});
    // Starting a group here keeps the pair apart from the mode radios, so choosing a scope does
    // not clear the mode.
    grid.Add(Radio(fullId, fullLabel, true), 0, m_optionFlags);
    grid.Add(Radio(sectionsId, "Sections"), 0, m_optionFlags);
}

void PanelBuilder::ScopeRow(wxFlexGridSizer& grid, int fullId, const char* fullLabel, int sectionsId) {
    ScopeRadios(grid, fullId, fullLabel, sectionsId);
    // Empty items still occupy cells, so in four columns the next control starts a new row.
    grid.AddSpacer(0);
    grid.AddSpacer(0);
}

void PanelBuilder::ButtonRow(wxSizer& box, std::initializer_list<wxWindow*> buttons) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* button : buttons)
        row->Add(button, 0, wxALL, m_gap / 2);
    // The two half gaps add up: with a gap of 8, buttons stand 4 + 4 = 8 apart and the outer ones
    // 4 + 4 = 8 from the edge of the box. An odd gap rounds down, so 5 gives 2 + 2 = 4.
    box.Add(row, 0, wxALL, m_gap / 2);
}

wxStaticBoxSizer& PanelBuilder::ModeBox(const char* title) {
    m_modeBox = new wxStaticBoxSizer(wxHORIZONTAL, &m_panel, title);
    return *m_modeBox;
}

void PanelBuilder::EndModeBox(int preferencesId, int flags) {
    m_roles.preferences = preferencesId;
    // The spacer takes the row's free width and so pushes Preferences to the far end.
    m_modeBox->AddStretchSpacer();
    // The gap applies only to the sides named in `flags`; flags without a border side leave the
    // button with no border.
    m_modeBox->Add(Button(preferencesId, "Preferences"), 0, flags, m_gap);
    m_top->Add(m_modeBox, 0, wxEXPAND | wxALL, m_gap);
}

wxStaticBoxSizer& PanelBuilder::SearchBox(const char* title) {
    m_middle = new wxBoxSizer(wxHORIZONTAL);
    m_searchBox = new wxStaticBoxSizer(wxVERTICAL, &m_panel, title);
    return *m_searchBox;
}

ReportList* PanelBuilder::Results(int id, const std::vector<ReportList::Column>& columns, bool multiple,
                                  int proportion) {
    // The search box keeps its own width, while the list, with proportion 1, takes the rest of the
    // row.
    m_middle->Add(m_searchBox, 0, wxEXPAND | wxALL, m_gap);
    auto* list = m_panel.Add(new ReportList(&m_panel, id, columns, multiple));
    m_middle->Add(list, 1, wxEXPAND | wxALL, m_gap);
    m_top->Add(m_middle, proportion, wxEXPAND);
    return list;
}

ReportList* PanelBuilder::DownloadCentre(int id, const std::vector<ReportList::Column>& columns,
                                         std::initializer_list<std::pair<int, const char*>> buttons,
                                         const char* title) {
    m_bottom = new wxBoxSizer(wxHORIZONTAL);
    m_downloadBox = new wxStaticBoxSizer(wxVERTICAL, &m_panel, title);
    auto* list = m_panel.Add(new ReportList(&m_panel, id, columns));
    m_downloadBox->Add(list, 1, wxEXPAND | wxALL, m_gap / 2);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [buttonId, label] : buttons)
        row->Add(Button(buttonId, label), 0, wxALL, m_gap / 2);
    m_downloadBox->Add(row, 0, wxALL, m_gap / 2);
    m_bottom->Add(m_downloadBox, 1, wxEXPAND | wxALL, m_gap);
    return list;
}

wxStaticBoxSizer& PanelBuilder::OptionBox(int orient, int statusWidth, int flags) {
    m_optionBox = new wxStaticBoxSizer(orient, &m_panel, "DownLoad Options");
    // Set these before any check, radio or status box of the options is made; controls already
    // placed do not change.
    m_statusWidth = statusWidth;
    m_optionFlags = flags;
    return *m_optionBox;
}

wxFlexGridSizer& PanelBuilder::OptionGrid(int columns, int vgap, int hgap) {
    auto* grid = new wxFlexGridSizer(columns, vgap, hgap);
    m_optionBox->Add(grid, 0, wxALL, m_gap);
    return *grid;
}

void PanelBuilder::Finish(int proportion) {
    m_bottom->Add(m_optionBox, 0, wxEXPAND | wxALL, m_gap);
    m_top->Add(m_bottom, proportion, wxEXPAND);
    // The panel now owns the top sizer and all sizers nested in it, and lays its children out by
    // them from here on.
    m_panel.SetSizer(m_top);
}

} // namespace offices
