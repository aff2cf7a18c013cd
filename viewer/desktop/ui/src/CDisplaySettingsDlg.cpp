/*
 * Builds the display preferences dialog and converts between its controls and three plain values:
 * a style number, a speed number and the TIFF flag. SetValues is the single way in, used by the
 * constructor for the current settings and by the Defaults button. The getters read the controls
 * directly, so they give what is on screen at the time of the call. Nothing is stored here; the
 * caller picks the values up after the dialog has run.
 */
#include "lentaraui/CDisplaySettingsDlg.h"

#include "lentaraui/LentaraDialogs.h"
#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace lentara {

CDisplaySettingsDlg::CDisplaySettingsDlg(wxWindow* parent, int style, int speed, bool tiff)
    : wxDialog(parent, kDialogId, "Display Settings") {
    SetBackgroundColour(FromColorRef(kLentaraDialogColour));
    // The position in this list is the style number that SetValues takes and GetStyle returns, so
    // it must stay in step with kStyleIds.
    static constexpr const char* kStyles[6] = {"Actual Image Size", "Fit in Window, Maintain Aspect Ratio",
                                               "Stretch in Window", "Fit to Height",
                                               "Fit to Width",      "USPTO(Best for Patent Viewing)"};
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "DISPLAY SIZE");
    for (int i = 0; i < 6; ++i) {
        // The first button alone carries wxRB_GROUP, which makes the six one exclusive set.
        m_styles[i] = new wxRadioButton(box->GetStaticBox(), kStyleIds[i], kStyles[i], wxDefaultPosition,
                                        wxDefaultSize, i == 0 ? long{wxRB_GROUP} : 0L);
        box->Add(m_styles[i], 0, wxALL, 3);
    }
    top->Add(box, 0, wxALL | wxEXPAND, 10);
    top->Add(new wxStaticText(this, wxID_ANY, "Slide Speed"), 0, wxLEFT | wxRIGHT, 10);
    const wxString speeds[] = {"Fast", "Medium", "Slow"};
    m_speed = new wxComboBox(this, kSpeedId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 3, speeds,
                             wxCB_READONLY);
    top->Add(m_speed, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 10);
    auto* local = new wxStaticBoxSizer(wxHORIZONTAL, this, "LOCAL FILE ASSOCIATIONS");
    m_tiff = new wxCheckBox(local->GetStaticBox(), kTiffId, "TIFF");
    local->Add(m_tiff, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    local->Add(new wxStaticText(local->GetStaticBox(), wxID_ANY,
                                "Check this if you want to open your local files with Lentara."),
               1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    top->Add(local, 0, wxALL | wxEXPAND, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, wxID_OK, "Save Settings");
    buttons->Add(save, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, kDefaultsId, "Defaults"), 0, wxALL, 4);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
    save->SetDefault();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefaults(); }, kDefaultsId);
    SetSizerAndFit(top);
    // Must follow the creation of all controls, since SetValues writes to each of them.
    SetValues(style, speed, tiff);
    CentreOnParent();
}

void CDisplaySettingsDlg::SetValues(int style, int speed, bool tiff) {
    // An out-of-range style falls back to the first button: 7 or -1 selects "Actual Image Size".
    // An out-of-range speed instead leaves the box with no selection, and GetSpeed then returns
    // wxNOT_FOUND.
    m_styles[style >= 0 && style < 6 ? style : 0]->SetValue(true);
    m_speed->SetSelection(speed >= 0 && speed < 3 ? speed : wxNOT_FOUND);
    m_tiff->SetValue(tiff);
}

int CDisplaySettingsDlg::GetStyle() const {
    for (int i = 0; i < 6; ++i)
        if (m_styles[i]->GetValue())
            return i;
    return 0;
}

int CDisplaySettingsDlg::GetSpeed() const {
    return m_speed->GetSelection();
}

bool CDisplaySettingsDlg::GetTiff() const {
    return m_tiff->GetValue();
}

void CDisplaySettingsDlg::OnDefaults() {
    // USPTO style (index 5), Medium speed (index 1) and TIFF checked. The dialog stays open, so
    // the user still has to confirm them.
    SetValues(5, 1, true);
}

} // namespace lentara
