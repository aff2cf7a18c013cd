/*
 * Keeps a folder tree, an edit box, the stored path and the OK button in step while the user
 * chooses a folder. A selection in the tree overwrites the box, whereas typing updates the path
 * and the button but never moves the tree. The box therefore has the last word: OK reads it, has
 * the folder checked or created, and closes the dialog only when that succeeds.
 */
#include "desktopwx/CFolderDialog.h"

#include "desktopwx/WxText.h"
#include "files/FolderRules.h"

#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

using desktopwx::FromWx;

namespace {
// Two spellings of one folder: equal once trailing separators are dropped.
bool SameFolder(wxString a, wxString b) {
    // The length test keeps the root: "/a//" becomes "/a", but "/" stays "/".
    while (a.length() > 1 && a.EndsWith("/"))
        a.RemoveLast();
    while (b.length() > 1 && b.EndsWith("/"))
        b.RemoveLast();
    return a == b;
}
} // namespace

// An empty caption has two substitutes: one for the window title, the other kept in m_caption,
// which OnOK hands to EnsureFolder.
CFolderDialog::CFolderDialog(const wxString& caption, const wxString& label, const wxString& startPath,
                             wxWindow* parent)
    : wxDialog(parent, wxID_ANY, caption.empty() ? wxString("Browse for Folder") : caption, wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_caption(caption.empty() ? wxString("Brevant") : caption) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    // Without wxTE_PROCESS_ENTER the box would not send the wxEVT_TEXT_ENTER event bound below.
    m_edit =
        new wxTextCtrl(this, kEditId, wxString(), wxDefaultPosition, wxSize(420, -1), wxTE_PROCESS_ENTER);
    sizer->Add(m_edit, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    m_tree = new wxGenericDirCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(420, 320),
                                  wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL);
    sizer->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK);
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    m_ok = ok;
    ok->SetDefault();

    // OnOK does not skip the event, so wxDialog's own OK handling, which would close the dialog
    // without the folder check, is not reached.
    Bind(wxEVT_BUTTON, &CFolderDialog::OnOK, this, wxID_OK);
    m_edit->Bind(wxEVT_TEXT_ENTER, &CFolderDialog::OnOK, this);
    m_edit->Bind(wxEVT_TEXT, &CFolderDialog::OnEditChanged, this);
    m_tree->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent& event) { OnSelectionChanged(event); });

    const wxString start = startPath.empty() ? wxGetCwd() : startPath;
    m_tree->SetPath(start);
    // Called directly so that the box is filled whether or not SetPath sends a selection event.
    ShowTreePath();
    // A start folder the tree cannot show (it does not exist yet) still belongs in the box:
    // the label calls it the current folder, and OK creates it.
    if (!SameFolder(m_tree->GetPath(), start)) {
        wxString typed = start;
        while (typed.length() > 1 && typed.EndsWith("/"))
            typed.RemoveLast();
        m_edit->ChangeValue(typed);
        m_path = typed;
        m_ok->Enable(!typed.empty());
    }
    CentreOnParent();
}

void CFolderDialog::ShowTreePath() {
    // Items without a file-system path have an empty path: OK waits for a typed one.
    const wxString path = m_tree->GetPath();
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so OnEditChanged does not run and the
    // path and button must be set here.
    m_edit->ChangeValue(path);
    m_path = path;
    m_ok->Enable(!path.empty());
}

void CFolderDialog::OnSelectionChanged(wxTreeEvent& event) {
    ShowTreePath();
    event.Skip();
}

void CFolderDialog::OnEditChanged(wxCommandEvent&) {
    m_path = m_edit->GetValue();
    m_ok->Enable(!m_path.empty());
}

void CFolderDialog::OnOK(wxCommandEvent&) {
    const wxString path = m_edit->GetValue();
    // Enter in the box calls this handler directly, even while the OK button is disabled, so empty
    // text has to be stopped here as well.
    if (path.empty())
        return;
    if (FolderRules::EnsureFolder(FromWx(path), FromWx(m_caption)) != FolderRules::Ok) {
        // Selecting the rejected text lets the next keystroke replace it.
        m_edit->SetFocus();
        m_edit->SelectAll();
        return;
    }
    m_path = path;
    EndModal(wxID_OK);
}
