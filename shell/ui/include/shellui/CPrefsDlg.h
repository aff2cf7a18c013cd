// The office Preferences dialogs: start settings, download options and what is opened after
// a download. One window class builds all four from the office's layout; the enabling rules
// and the values live in OfficePrefsModel, which every click goes through.
#pragma once

#include "shell/OfficePrefsModel.h"

#include <wx/dialog.h>

#include <array>
#include <vector>

class CBrevantApp;
class wxCheckBox;
class wxRadioButton;

class OfficePrefsDialog : public wxDialog {
public:
    // Edits `model`, which the caller has filled; the values are in it after OK.
    OfficePrefsDialog(wxWindow* parent, OfficePrefsModel& model);

    OfficePrefsModel& Model() { return m_model; }
    // The window of a control of the model (nullptr for one this office lacks).
    wxWindow* GetControl(OfficePrefsModel::Control control) const;
    wxCheckBox* GetSectionCheck(std::size_t i) const;
    wxCheckBox* GetOpenAfterCheck(std::size_t i) const;

    // A user's click on a check or radio of the dialog, after its value changed: runs the
    // model's rule for it and shows the result. Tests drive the dialog through this.
    void OnControlClicked(wxWindow* control);

private:
    void ReadControls();
    void ShowModel();
    void OnDefaults(wxCommandEvent& event);

    OfficePrefsModel& m_model;
    std::array<wxWindow*, OfficePrefsModel::ControlCount> m_controls{};
    std::vector<wxCheckBox*> m_sections;
    std::vector<wxCheckBox*> m_openAfter;
    std::vector<wxRadioButton*> m_databases;
};

// The four dialogs by their names; each is the office's layout on the shared window.
class CPrefsDlg_EPO : public OfficePrefsDialog {
public:
    using OfficePrefsDialog::OfficePrefsDialog;
};
class CPrefsDlg_DEPATIS : public OfficePrefsDialog {
public:
    using OfficePrefsDialog::OfficePrefsDialog;
};
class CPrefsDlg_CIPO : public OfficePrefsDialog {
public:
    using OfficePrefsDialog::OfficePrefsDialog;
};
class CPrefsDlg_USPTO : public OfficePrefsDialog {
public:
    using OfficePrefsDialog::OfficePrefsDialog;
};

// A page's Preferences command: fills the office's dialog from `app`, runs it modally and,
// after "Save My Settings", stores the values into `app` and writes the preferences.
// Returns true when the settings were saved; `startSettingsChanged` (when given) then says
// whether the start settings changed, so the page applies them at once.
bool RunOfficePreferences(Office office, wxWindow* parent, CBrevantApp& app, int currentOffice,
                          bool* startSettingsChanged = nullptr);
