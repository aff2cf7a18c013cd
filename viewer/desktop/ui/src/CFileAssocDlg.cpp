/*
 * Shows whether the local and the web TIFF associations are in place, and collects which of them
 * to take back and when to check again. The flags passed to the constructor decide each group's
 * text, colour and whether its box can be ticked. Change starts disabled and is enabled by the
 * user's input; pressing it copies the controls into the m_n... members before the dialog closes.
 * The caller reads its answers from those members; changing the associations is not done here.
 */
#include "lentaraui/CFileAssocDlg.h"

#include "lentaraui/LentaraDialogs.h"
#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace {
// Both are COLORREF values, 0x00BBGGRR: 0xD2FFD2 is RGB 210, 255, 210, a light green, and 0x0000FF
// is pure red, not blue.
constexpr std::uint32_t kStatusColour = 0xD2FFD2;
constexpr std::uint32_t kChangedColour = 0x0000FF;
} // namespace

// Any whenToCheck other than 1 becomes 0, which keeps the value usable as an index into m_when
// further down.
CFileAssocDlg::CFileAssocDlg(wxWindow* parent, const lentara::AssociationFlags& flags, int whenToCheck)
    : wxDialog(parent, kDialogId, kTitle), m_nWhenToCheck(whenToCheck == 1 ? 1 : 0) {
    SetBackgroundColour(FromColorRef(kLentaraDialogColour));
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The box and label are references to the member pointers, so each call creates one group and
    // also fills the members the rest of the constructor relies on.
    auto group = [&](const char* title, int checkId, int labelId, wxCheckBox*& box, CLabelCtrl*& label) {
        auto* sizer = new wxStaticBoxSizer(wxHORIZONTAL, this, title);
        box = new wxCheckBox(sizer->GetStaticBox(), checkId, wxString());
        label = new CLabelCtrl(sizer->GetStaticBox(), labelId, wxString(), wxDefaultPosition, wxSize(520, 34),
                               wxALIGN_CENTRE_VERTICAL);
        label->SetBkColor(FromColorRef(kStatusColour));
        sizer->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        sizer->Add(label, 1, wxEXPAND | wxALL, 4);
        top->Add(sizer, 0, wxEXPAND | wxALL, 8);
    };
    group("LOCAL FILE ASSOCIATIONS", kLocalId, kLocalLabelId, m_local, m_localLabel);
    group("INTERNET FILE ASSOCIATIONS", kWebId, kWebLabelId, m_web, m_webLabel);
    auto* when = new wxStaticBoxSizer(wxVERTICAL, this, "When to Check...");
    m_when[0] =
        new wxRadioButton(when->GetStaticBox(), kAtStartupId,
                          "Perform  File association check at startup, in case they are changed by other "
                          "programs.",
                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_when[1] =
        new wxRadioButton(when->GetStaticBox(), kFromMenuId,
                          "Perform File associations from Lentara's Preferences->File Associations Menu, "
                          "instead of at startup.");
    when->Add(m_when[0], 0, wxALL, 4);
    when->Add(m_when[1], 0, wxALL, 4);
    top->Add(when, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_change = new wxButton(this, wxID_OK, "Change");
    buttons->Add(m_change, 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Dont Change"), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    m_change->SetDefault();
    // There is nothing to apply yet; ticking a box or picking a radio button enables it.
    m_change->Disable();

    if (flags.localNotOurs) {
        m_localLabel->SetBkColor(FromColorRef(kChangedColour));
        m_localLabel->SetLabel("Check this to re-associate local TIFF files with Lentara");
    } else {
        // An association that is already in place cannot be ticked, and the label keeps the green
        // background set by the group helper.
        m_local->Disable();
        m_localLabel->SetLabel("Lentara is the default for your Local TIFF Files:   STATUS: OK");
        // The title reports OK just when neither association needs attention; with the web one
        // changed, the normal title stays.
        if (!flags.webNotOurs)
            SetTitle(kTitleOk);
    }
    if (flags.webNotOurs) {
        m_webLabel->SetBkColor(FromColorRef(kChangedColour));
        m_webLabel->SetLabel(
            "Check this if you want to re-associate web based(internet) TIFF Files with Sorvia.");
    } else {
        m_web->Disable();
        m_webLabel->SetLabel("Sorvia is the default for your web based(internet) TIFF Files:   STATUS: OK");
    }
    m_when[m_nWhenToCheck]->SetValue(true);

    for (wxCheckBox* box : {m_local, m_web})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheck(); });
    for (wxRadioButton* radio : m_when)
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_change->Enable(); });
    Bind(wxEVT_BUTTON, &CFileAssocDlg::OnChange, this, wxID_OK);
    SetSizerAndFit(top);
    CentreOnParent();
}

void CFileAssocDlg::OnCheck() {
    m_change->Enable(m_local->GetValue() || m_web->GetValue());
}

void CFileAssocDlg::ReadValues() {
    // A disabled box counts as "no", whatever its tick says.
    m_nLocalReassociate = m_local->IsEnabled() && m_local->GetValue();
    m_nWebReassociate = m_web->IsEnabled() && m_web->GetValue();
    m_nWhenToCheck = m_when[1]->GetValue() ? 1 : 0;
}

void CFileAssocDlg::OnChange(wxCommandEvent& event) {
    ReadValues();
    // The values are read first because the default wxID_OK handling, reached through Skip, ends
    // the dialog. Without Skip the button would leave it open.
    event.Skip(); // closes with OK
}
