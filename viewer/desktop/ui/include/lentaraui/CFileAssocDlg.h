// 131 "File Associations Changed....": shows whether local TIFF files open with this program and
// web TIFF documents with the browser viewer control, lets the user tick what to repair and
// choose when the check runs. The checks and repairs are lentara::AssociationSettings'.
#pragma once

#include "lentara/FileAssociations.h"

#include <wx/dialog.h>

class CLabelCtrl;
class wxButton;
class wxCheckBox;
class wxRadioButton;

class CFileAssocDlg : public wxDialog {
public:
    static constexpr int kDialogId = 131;
    static constexpr int kLocalId = 1000, kWebId = 1001, kAtStartupId = 1004, kFromMenuId = 1005,
                         kLocalLabelId = 1039, kWebLabelId = 1040;
    static constexpr const char* kTitle = "File Associations Changed....";
    static constexpr const char* kTitleOk = "File Associations Status OK.";

    // `whenToCheck` 0: at start-up, 1: from the menu.
    CFileAssocDlg(wxWindow* parent, const lentara::AssociationFlags& flags, int whenToCheck);

    // The dialog's values once "Change" was pressed.
    bool m_nLocalReassociate = false;
    bool m_nWebReassociate = false;
    int m_nWhenToCheck = 0;

    wxCheckBox* m_local = nullptr;
    wxCheckBox* m_web = nullptr;
    CLabelCtrl* m_localLabel = nullptr;
    CLabelCtrl* m_webLabel = nullptr;
    wxRadioButton* m_when[2] = {};
    wxButton* m_change = nullptr;

    // Takes the ticks and the radio into the values above ("Change" does this before closing).
    void ReadValues();

private:
    void OnCheck();
    void OnChange(wxCommandEvent& event);
};
