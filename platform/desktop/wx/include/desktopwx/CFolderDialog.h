// Lets the user pick a folder in a tree or type one into an edit box. OK checks the typed
// path with FolderRules::EnsureFolder: an invalid path, or one that cannot be created, is
// reported and the dialog stays open with the focus in the edit box; a missing folder is
// created level by level without a question.
#pragma once

#include <wx/dialog.h>

class wxGenericDirCtrl;
class wxTextCtrl;
class wxTreeEvent;

class CFolderDialog : public wxDialog {
public:
    // The window id of the edit box in which a path can be typed.
    static constexpr int kEditId = 14148;

    // `startPath` is selected in the tree (the current directory when empty) and shown in the
    // edit box, also when it does not exist yet.
    CFolderDialog(const wxString& caption, const wxString& label, const wxString& startPath,
                  wxWindow* parent);

    // The path as accepted; no trailing separator is added (the root keeps its own).
    wxString GetFolderPath() const { return m_path; }

    // Controls, for tests that drive the dialog as a user would.
    wxTextCtrl* GetEdit() const { return m_edit; }
    wxGenericDirCtrl* GetTree() const { return m_tree; }
    wxWindow* GetOkButton() const { return m_ok; }
    // The OK button's handler.
    void OnOK(wxCommandEvent& event);

private:
    void OnSelectionChanged(wxTreeEvent& event);
    void OnEditChanged(wxCommandEvent& event);
    void ShowTreePath();

    wxGenericDirCtrl* m_tree = nullptr;
    wxTextCtrl* m_edit = nullptr;
    wxWindow* m_ok = nullptr;
    wxString m_path;
    wxString m_caption;
};
