// The control's save dialogs: Save Options (270), asked before a save or opened from the
// preferences, and Save Format (514). Both paint on the control's light blue.
#pragma once

#include "viewercontrol/SaveOptionsModel.h"

#include <wx/dialog.h>

#include <array>
#include <functional>

class CLabelCtrl;
class CPalometApp;
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CSaveOptionsDlg : public wxDialog {
public:
    // Locates the patent's sections: which are present and the pages of each; false when the
    // sections cannot be found.
    using LocateSections = std::function<bool(std::array<bool, 4>& present, std::array<int, 4>& pages)>;

    CSaveOptionsDlg(wxWindow* parent, CPalometApp& app, viewer::SaveOptionsModel model,
                    LocateSections locate = {});

    const viewer::SaveOptionsModel& Model() const { return m_model; }
    // The values as the controls show them.
    viewer::SaveOptionsValues GetValues();

    // Controls, for tests.
    wxRadioButton* RangeRadio(int range) const { return m_range[range]; }
    wxCheckBox* SectionCheck(int section) const { return m_sections[section]; }
    wxSpinCtrl* FromEdit() const { return m_from; }
    wxSpinCtrl* ToEdit() const { return m_to; }
    wxButton* OkButton() const { return m_ok; }
    wxCheckBox* DirectCheck() const { return m_direct; }
    wxCheckBox* OpenCheck() const { return m_open; }
    void ChooseRange(int range);
    void ShowDefaults();
    // Modify Format and Modify Folder open their dialogs (modal hooks answer them in tests).
    void ModifyFormat();
    void ModifyFolder();

private:
    void Apply();
    void ReadControls();

    CPalometApp& m_app;
    viewer::SaveOptionsModel m_model;
    LocateSections m_locate;
    wxRadioButton* m_range[4] = {};
    wxStaticText* m_pages = nullptr;
    wxTextCtrl* m_current = nullptr;
    wxSpinCtrl* m_from = nullptr;
    wxSpinCtrl* m_to = nullptr;
    wxCheckBox* m_sections[4] = {};
    wxStaticText* m_counts[4] = {};
    wxRadioButton* m_merge = nullptr;
    wxRadioButton* m_perPage = nullptr;
    wxCheckBox* m_separate = nullptr;
    wxTextCtrl* m_folder = nullptr;
    wxButton* m_modifyFolder = nullptr;
    wxTextCtrl* m_format = nullptr;
    wxButton* m_modifyFormat = nullptr;
    wxCheckBox* m_open = nullptr;
    wxRadioButton* m_tiff = nullptr;
    wxRadioButton* m_pdf = nullptr;
    wxCheckBox* m_direct = nullptr;
    CLabelCtrl* m_note = nullptr;
    CLabelCtrl* m_status = nullptr;
    wxButton* m_defaults = nullptr;
    wxButton* m_ok = nullptr;
};

class CSaveFormatDlg : public wxDialog {
public:
    CSaveFormatDlg(wxWindow* parent, int saveFormat);
    int GetFormat() const;
    void SetFormat(int saveFormat);

private:
    wxRadioButton* m_radios[3] = {};
};
