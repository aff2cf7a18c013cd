/*
 * A modal dialog to pick one of seven display sizes by radio button and one of three playback
 * speeds from a list. The constructor builds the controls and then calls SetValues, which limits
 * the incoming numbers and shows them. Defaults runs SetDefaults and shows the resulting members
 * without closing; Save Settings reads the controls into the members, saves and ends the dialog.
 * Both numbers are positions in the lists, so reordering a list changes what a number means.
 */
#include "viewersharedui/CDisplaySettingsDlg.h"

#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace {
// Red is in the low byte: 0xFFBBBB is red 0xBB, green 0xBB and blue 0xFF, a light blue.
constexpr std::uint32_t kDialogColour = 0xFFBBBB;
constexpr std::uint32_t kLabelColour = 0xD2FFD2;
} // namespace

CDisplaySettingsDlg::CDisplaySettingsDlg(wxWindow* parent, int style, int speed, bool pairMode)
    : wxDialog(parent, 263, "Display Settings", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    SetBackgroundColour(FromColorRef(kDialogColour));
    static constexpr const char* kStyles[7] = {"Actual Image Size",
                                               "Fit in Window, Maintain Aspect Ratio",
                                               "Stretch in Window",
                                               "Fit to Height",
                                               "Fit to Width",
                                               "USPTO(--USPTO Setting)",
                                               "USPTO(--Sorvia Dynamic Setting)"};
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Display Size");
    for (int i = 0; i < 7; ++i) {
        // Only the first button opens a group, so the seven exclude each other.
        m_styles[i] = new wxRadioButton(box->GetStaticBox(), kStyleIds[i], kStyles[i], wxDefaultPosition,
                                        wxDefaultSize, i == 0 ? long{wxRB_GROUP} : 0L);
        box->Add(m_styles[i], 0, wxALL, 3);
    }
    top->Add(box, 0, wxALL | wxEXPAND, 10);

    auto* speedLine = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new CLabelCtrl(this, kSpeedLabelId, "PlayBack Speed", wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_VERTICAL);
    label->SetBkColor(FromColorRef(kLabelColour));
    speedLine->Add(label, 0, wxEXPAND | wxRIGHT, 8);
    const wxString speeds[] = {"Fast", "Medium", "Slow"};
    m_speed = new wxComboBox(this, kSpeedId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 3, speeds,
                             wxCB_READONLY);
    // In pair mode the speed cannot be picked by hand, but SetValues still sets it and OnOK still
    // reads it.
    m_speed->Enable(!pairMode);
    speedLine->Add(m_speed, 1);
    top->Add(speedLine, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, wxID_OK, "Save Settings");
    buttons->Add(save, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, kDefaultsId, "Defaults"), 0, wxALL, 4);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    save->SetDefault();
    Bind(wxEVT_BUTTON, &CDisplaySettingsDlg::OnDefaults, this, kDefaultsId);
    Bind(wxEVT_BUTTON, &CDisplaySettingsDlg::OnOK, this, wxID_OK);
    SetSizerAndFit(top);
    SetValues(style, speed);
    CentreOnParent();
}

// Out of range input is no error: style 9 becomes 0 and speed 3 becomes -1, shown as no selection.
// The controls must exist already, hence the call near the end of the constructor.
void CDisplaySettingsDlg::SetValues(int style, int speed) {
    m_nDisplayStyle = style >= 0 && style < 7 ? style : 0;
    m_nSpeedIndex = speed >= 0 && speed < 3 ? speed : -1;
    m_styles[m_nDisplayStyle]->SetValue(true);
    m_speed->SetSelection(m_nSpeedIndex >= 0 ? m_nSpeedIndex : wxNOT_FOUND);
}

int CDisplaySettingsDlg::GetStyle() const {
    for (int i = 0; i < 7; ++i)
        if (m_styles[i]->GetValue())
            return i;
    return 0;
}

// Gives -1 when nothing is selected, the same value SetValues keeps for no speed.
int CDisplaySettingsDlg::GetSpeed() const {
    return m_speed->GetSelection();
}

void CDisplaySettingsDlg::OnDefaults(wxCommandEvent&) {
    SetDefaults();
    SetValues(m_nDisplayStyle, m_nSpeedIndex);
}

// The members are filled before SaveSettings, which gets no arguments. EndModal needs the dialog
// to be running through ShowModal.
void CDisplaySettingsDlg::OnOK(wxCommandEvent&) {
    m_nDisplayStyle = GetStyle();
    m_nSpeedIndex = GetSpeed();
    SaveSettings();
    EndModal(wxID_OK);
}
