// The viewer control's small dialogs. Each paints on the control's light blue (0xFFBBBB).
#pragma once

#include "viewershared/ImageInformation.h"
#include "viewershared/ToolbarModel.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

// Sets the dialog's background to the control's colour.
void PaintControlDialog(wxDialog& dialog);

// 283: product, version, bundle and the maker's web site as a link.
class CAboutDlg : public wxDialog {
public:
    CAboutDlg(wxWindow* parent, const wxString& version);
};

// 513: the ten button groups of the toolbar.
class CToolbarHelpDlg : public wxDialog {
public:
    static constexpr int kOriginalId = 1125, kBasicId = 1124;
    CToolbarHelpDlg(wxWindow* parent, const viewer::ToolbarFlags& flags);
    viewer::ToolbarFlags GetFlags() const;
    void SetFlags(const viewer::ToolbarFlags& flags);
    wxCheckBox* GetCheck(int flag) const { return m_checks[flag]; }

private:
    wxCheckBox* m_checks[10] = {};
};

// 269: File Information.
class CFileInfoDlg : public wxDialog {
public:
    CFileInfoDlg(wxWindow* parent, const viewer::ImageInformation& info);
    // The text of the field with the given control id (1001 .. 1013), for tests.
    wxString FieldText(int id) const;
};

// 294: Go To. Radio 0 "Go To Page", 1 Front Page, 2 Drawings, 3 Specifications, 4 Claims.
class CGoToPageDlg : public wxDialog {
public:
    struct Sections {
        bool uspto = false;
        bool drawings = false, specifications = false, claims = false;
        int first[4] = {0, 0, 0, 0}; // first page of Front Page, Drawings, Specifications, Claims
    };
    CGoToPageDlg(wxWindow* parent, int page, const Sections& sections);
    int GetPage() const;
    int GetChoice() const;
    wxSpinCtrl* GetPageEdit() const { return m_page; }
    wxRadioButton* GetRadio(int index) const { return m_radios[index]; }

private:
    void UpdatePageEdit();
    wxSpinCtrl* m_page = nullptr;
    wxRadioButton* m_radios[5] = {};
};

// 296: Hit Count. RESET ends the dialog with kResetId.
class CHitCountDlg : public wxDialog {
public:
    static constexpr int kResetId = 1131;
    CHitCountDlg(wxWindow* parent, int count);
};

// 281: "NEW in this Version..".
class CNewFeaturesDlg : public wxDialog {
public:
    explicit CNewFeaturesDlg(wxWindow* parent);
};

// 279: the transfer report: page line, heading, short line, reason and explanation.
class CAbortInfoDlg : public wxDialog {
public:
    CAbortInfoDlg(wxWindow* parent, const wxString& page, const wxString& heading, const wxString& shortLine,
                  const wxString& reason, const wxString& explanation);
};

// 263: Display Settings: the display style and the playback speed.
class CDisplaySettingsDlg : public wxDialog {
public:
    static constexpr int kDefaultsId = 1019;
    CDisplaySettingsDlg(wxWindow* parent, int style, int speed, bool pairMode);
    int GetStyle() const;
    int GetSpeed() const; // -1 when none is chosen
    void SetValues(int style, int speed);

private:
    wxRadioButton* m_styles[7] = {};
    wxComboBox* m_speed = nullptr;
};

// The property page "General": no controls of its own.
class CPalometPropPage : public wxDialog {
public:
    explicit CPalometPropPage(wxWindow* parent);
};
