/*
 * Builds an office's preferences dialog from its layout and keeps it in step with an
 * OfficePrefsModel, which decides what is enabled and shown. A click on a control in m_controls,
 * OK aside, runs one round: ReadControls copies the controls into the model, the matching model
 * handler, if there is one, reacts, and ShowModel writes values and states back.
 * RunOfficePreferences fills the model from the application beforehand and applies and saves it
 * after OK. The model must outlive the dialog, which works on it directly.
 */
#include "shellui/CPrefsDlg.h"

#include "shell/CBrevantApp.h"
#include "desktopwx/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

using desktopwx::ToWx;
using Control = OfficePrefsModel::Control;

namespace {

const wxColour kDialogColour(203, 209, 209);

// The office's colour for the banner at the top (the picture of the dialog).
wxColour OfficeColour(Office office) {
    switch (office) {
    case Office::Epo:
        return {255, 204, 204};
    case Office::Depatis:
        return {146, 204, 204};
    case Office::Cipo:
        return {193, 224, 255};
    case Office::Uspto:
        return {157, 255, 255};
    }
    // Reached just by a value outside the four cases; the banner then blends into the dialog.
    return kDialogColour;
}

wxString Caption(const LabelledControl& control) {
    return ToWx(control.caption ? control.caption : "");
}

} // namespace

// Needs a model that is already filled, since the last steps show its values. The controls are
// created and bound first, because ShowModel reaches them through m_controls and the lists beside
// it.
OfficePrefsDialog::OfficePrefsDialog(wxWindow* parent, OfficePrefsModel& model)
    : wxDialog(parent, wxID_ANY, ToWx(PrefsLayout(model.GetOffice()).caption)), m_model(model) {
    const OfficePrefsLayout& layout = PrefsLayout(model.GetOffice());
    SetBackgroundColour(kDialogColour);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* banner = new wxStaticText(this, wxID_ANY, ToWx(layout.caption), wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    banner->SetBackgroundColour(OfficeColour(model.GetOffice()));
    banner->SetFont(banner->GetFont().Bold().Larger());
    top->Add(banner, 0, wxEXPAND | wxALL, 8);

    // Start settings.
    auto* startBox = new wxStaticBoxSizer(wxVERTICAL, this, "Start");
    wxWindow* startParent = startBox->GetStaticBox();
    auto* startWith = new wxCheckBox(startParent, layout.startWith.id, Caption(layout.startWith));
    startBox->Add(startWith, 0, wxALL, 4);
    m_controls[Control::StartWith] = startWith;
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new radio group and the next button joins it. The databases and the
    // download scope start groups of their own, so a choice in one does not clear another.
    auto* modeSearch = new wxRadioButton(startParent, layout.modeSearch.id, Caption(layout.modeSearch),
                                         wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* modeDownload = new wxRadioButton(startParent, layout.modeDownload.id, Caption(layout.modeDownload));
    modeRow->Add(modeSearch, 0, wxRIGHT, 12);
    modeRow->Add(modeDownload, 0);
    startBox->Add(modeRow, 0, wxALL, 4);
    m_controls[Control::ModeSearch] = modeSearch;
    m_controls[Control::ModeDownload] = modeDownload;
    if (!layout.databases.empty()) {
        auto* dbRow = new wxBoxSizer(wxHORIZONTAL);
        // The position in m_databases is the number stored as m_nStartDatabase, and Database0 + i
        // is the matching slot in m_controls. Both must follow the order of the layout.
        for (std::size_t i = 0; i < layout.databases.size() && i < 3; ++i) {
            auto* radio = new wxRadioButton(startParent, layout.databases[i].id, Caption(layout.databases[i]),
                                            wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
            dbRow->Add(radio, 0, wxRIGHT, 12);
            m_databases.push_back(radio);
            m_controls[Control::Database0 + i] = radio;
        }
        startBox->Add(dbRow, 0, wxALL, 4);
    }
    top->Add(startBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    // Download options.
    auto* downloadBox = new wxStaticBoxSizer(wxVERTICAL, this, "Download");
    wxWindow* downloadParent = downloadBox->GetStaticBox();
    auto* kindRow = new wxBoxSizer(wxHORIZONTAL);
    auto* images = new wxCheckBox(downloadParent, layout.images.id, Caption(layout.images));
    auto* html = new wxCheckBox(downloadParent, layout.html.id, Caption(layout.html));
    kindRow->Add(images, 0, wxRIGHT, 12);
    kindRow->Add(html, 0);
    downloadBox->Add(kindRow, 0, wxALL, 4);
    m_controls[Control::Images] = images;
    m_controls[Control::Html] = html;
    auto* scopeRow = new wxBoxSizer(wxHORIZONTAL);
    auto* whole = new wxRadioButton(downloadParent, layout.scopeWhole.id, Caption(layout.scopeWhole),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* sections =
        new wxRadioButton(downloadParent, layout.scopeSections.id, Caption(layout.scopeSections));
    scopeRow->Add(whole, 0, wxRIGHT, 12);
    scopeRow->Add(sections, 0);
    downloadBox->Add(scopeRow, 0, wxALL, 4);
    m_controls[Control::ScopeWhole] = whole;
    m_controls[Control::ScopeSections] = sections;
    // Four columns, 4 pixels between rows and 12 between columns: ten sections would fill rows of
    // 4, 4 and 2.
    auto* sectionGrid = new wxGridSizer(4, 4, 12);
    const auto officeSections = OfficeSections(model.GetOffice());
    for (std::size_t i = 0; i < officeSections.size(); ++i) {
        auto* check = new wxCheckBox(downloadParent, officeSections[i].id, ToWx(officeSections[i].caption));
        sectionGrid->Add(check);
        m_sections.push_back(check);
        m_controls[Control::Section0 + i] = check;
    }
    downloadBox->Add(sectionGrid, 0, wxALL, 4);
    top->Add(downloadBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    // What is opened after a download.
    auto* openBox = new wxBoxSizer(wxVERTICAL);
    // These boxes stay out of m_controls, so the model's enabled and shown states do not reach
    // them. Their order counts: ReadControls and ShowModel take the first as images and the second
    // as HTML.
    for (const LabelledControl& open : layout.openAfter) {
        auto* check = new wxCheckBox(this, open.id, Caption(open));
        openBox->Add(check, 0, wxTOP, 4);
        m_openAfter.push_back(check);
    }
    top->Add(openBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, Caption(layout.ok));
    auto* cancel = new wxButton(this, wxID_CANCEL, Caption(layout.cancel));
    auto* defaults = new wxButton(this, layout.defaults.id, Caption(layout.defaults));
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel, 0, wxRIGHT, 8);
    buttons->Add(defaults, 0);
    top->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 10);
    // Listed so that the model can enable or disable OK; the loop below leaves it out because its
    // click has a handler of its own.
    m_controls[Control::OkButton] = ok;
    ok->SetDefault();
    // Fitted while the controls are still shown, before ShowModel hides some of them. The dialog
    // keeps this size, as the later Layout only rearranges what is inside.
    SetSizerAndFit(top);

    for (wxWindow* control : m_controls) {
        if (!control || control == ok)
            continue;
        auto clicked = [this, control](wxCommandEvent&) { OnControlClicked(control); };
        if (dynamic_cast<wxRadioButton*>(control))
            control->Bind(wxEVT_RADIOBUTTON, clicked);
        else
            control->Bind(wxEVT_CHECKBOX, clicked);
    }
    // Nothing else depends on these boxes, so reading them is enough and no refresh follows.
    for (wxCheckBox* check : m_openAfter)
        check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ReadControls(); });
    defaults->Bind(wxEVT_BUTTON, &OfficePrefsDialog::OnDefaults, this);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        ReadControls();
        event.Skip(); // the dialog's own OK handling ends it
    });

    // The model settles its states first; ShowModel then carries them to the controls.
    m_model.OnInitDialog();
    ShowModel();
    CentreOnParent();
}

// Null for a control this office does not have, such as the third database where the layout lists
// two.
wxWindow* OfficePrefsDialog::GetControl(Control control) const {
    return m_controls[control];
}

wxCheckBox* OfficePrefsDialog::GetSectionCheck(std::size_t i) const {
    return i < m_sections.size() ? m_sections[i] : nullptr;
}

wxCheckBox* OfficePrefsDialog::GetOpenAfterCheck(std::size_t i) const {
    return i < m_openAfter.size() ? m_openAfter[i] : nullptr;
}

// A control that does not exist reads as 0. Of the start mode and the scope just one button is
// read, since the other one of the pair is its opposite.
void OfficePrefsDialog::ReadControls() {
    auto checked = [this](Control c) {
        if (auto* check = dynamic_cast<wxCheckBox*>(m_controls[c]))
            return check->GetValue() ? 1 : 0;
        if (auto* radio = dynamic_cast<wxRadioButton*>(m_controls[c]))
            return radio->GetValue() ? 1 : 0;
        return 0;
    };
    m_model.m_bStartWith = checked(Control::StartWith);
    m_model.m_nStartMode = checked(Control::ModeDownload) ? 1 : 0;
    // With the second of three buttons set this stores 1. If none is set, or the office has no
    // databases, the model keeps its former number.
    for (std::size_t i = 0; i < m_databases.size(); ++i)
        if (m_databases[i]->GetValue())
            m_model.m_nStartDatabase = static_cast<int>(i);
    m_model.m_bImages = checked(Control::Images);
    m_model.m_bHtml = checked(Control::Html);
    m_model.m_nScope = checked(Control::ScopeSections) ? 1 : 0;
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_model.m_bSections[i] = m_sections[i]->GetValue() ? 1 : 0;
    if (!m_openAfter.empty())
        m_model.m_bOpenImages = m_openAfter[0]->GetValue() ? 1 : 0;
    if (m_openAfter.size() > 1)
        m_model.m_bOpenHtml = m_openAfter[1]->GetValue() ? 1 : 0;
}

// SetValue sends no click events in wx, so writing the values back does not start another round of
// OnControlClicked. Setting one radio button clears the others of its group.
void OfficePrefsDialog::ShowModel() {
    auto setValue = [](wxWindow* window, bool value) {
        if (auto* check = dynamic_cast<wxCheckBox*>(window))
            check->SetValue(value);
        else if (auto* radio = dynamic_cast<wxRadioButton*>(window))
            radio->SetValue(value);
    };
    setValue(m_controls[Control::StartWith], m_model.m_bStartWith);
    setValue(m_controls[m_model.m_nStartMode == 1 ? Control::ModeDownload : Control::ModeSearch], true);
    // A number outside the list, such as 5 with three databases, leaves the buttons as they are.
    if (m_model.m_nStartDatabase >= 0 && m_model.m_nStartDatabase < static_cast<int>(m_databases.size()))
        m_databases[m_model.m_nStartDatabase]->SetValue(true);
    setValue(m_controls[Control::Images], m_model.m_bImages);
    setValue(m_controls[Control::Html], m_model.m_bHtml);
    setValue(m_controls[m_model.m_nScope == 1 ? Control::ScopeSections : Control::ScopeWhole], true);
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_sections[i]->SetValue(m_model.m_bSections[i]);
    if (!m_openAfter.empty())
        m_openAfter[0]->SetValue(m_model.m_bOpenImages);
    if (m_openAfter.size() > 1)
        m_openAfter[1]->SetValue(m_model.m_bOpenHtml);

    // The sizers are run again just when some control's visibility changed; enabling or disabling
    // moves nothing.
    bool relayout = false;
    for (int c = 0; c < OfficePrefsModel::ControlCount; ++c) {
        wxWindow* window = m_controls[c];
        if (!window)
            continue;
        const auto& state = m_model.State(static_cast<Control>(c));
        window->Enable(state.enabled);
        if (window->IsShown() != state.shown) {
            window->Show(state.shown);
            relayout = true;
        }
    }
    if (relayout)
        Layout();
}

// The controls are read first because the handlers work on the model, not on the windows.
// StartWith and Html match no branch: they are just read and shown again.
void OfficePrefsDialog::OnControlClicked(wxWindow* control) {
    ReadControls();
    if (control == m_controls[Control::Images])
        m_model.OnImagesClicked();
    else if (control == m_controls[Control::ScopeWhole] || control == m_controls[Control::ScopeSections])
        m_model.OnScopeClicked();
    else if (control == m_controls[Control::ModeSearch] || control == m_controls[Control::ModeDownload])
        m_model.OnStartModeClicked();
    else if (std::find(m_databases.begin(), m_databases.end(), control) != m_databases.end())
        m_model.OnStartDatabaseClicked();
    else if (std::find(m_sections.begin(), m_sections.end(), control) != m_sections.end())
        m_model.OnSectionClicked();
    ShowModel();
}

// Reading first keeps what the user has entered in whatever fields the model's own OnDefaults
// leaves alone; without it ShowModel would put back older values.
void OfficePrefsDialog::OnDefaults(wxCommandEvent&) {
    ReadControls();
    m_model.OnDefaults();
    ShowModel();
}

// Returns true after OK. On cancel the edited model is dropped: nothing is applied or saved, and
// *startSettingsChanged is not written.
bool RunOfficePreferences(Office office, wxWindow* parent, CBrevantApp& app, int currentOffice,
                          bool* startSettingsChanged) {
    OfficePrefsModel model(office);
    model.Fill(app, currentOffice);
    // Stays at cancel for an office outside the cases, so nothing is saved then either.
    int result = wxID_CANCEL;
    switch (office) {
    case Office::Epo:
        result = CPrefsDlg_EPO(parent, model).ShowModal();
        break;
    case Office::Depatis:
        result = CPrefsDlg_DEPATIS(parent, model).ShowModal();
        break;
    case Office::Cipo:
        result = CPrefsDlg_CIPO(parent, model).ShowModal();
        break;
    case Office::Uspto:
        result = CPrefsDlg_USPTO(parent, model).ShowModal();
        break;
    }
    if (result != wxID_OK)
        return false;
    // Applied before saving, so that SavePreferences finds the new values in the application. The
    // caller may pass null for startSettingsChanged when it does not need the answer.
    model.Apply(app, currentOffice);
    app.SavePreferences();
    if (startSettingsChanged)
        *startSettingsChanged = model.m_bChanged != 0;
    return true;
}
