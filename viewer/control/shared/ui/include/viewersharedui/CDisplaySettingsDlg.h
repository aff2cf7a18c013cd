// 263 "Display Settings" of the viewer control: how a page is sized and how fast slides play.
// "Save Settings" stores both values and associates local TIFF files with the desktop viewer again
// (viewer::DisplaySettings holds the values and does the work; this is its window).
#pragma once

#include "viewershared/DisplaySettings.h"

#include <wx/dialog.h>

class wxComboBox;
class wxRadioButton;

class CDisplaySettingsDlg : public wxDialog, public viewer::DisplaySettings {
public:
    static constexpr int kDefaultsId = 1019;
    static constexpr int kSpeedId = 1093;
    static constexpr int kSpeedLabelId = 1113;
    static constexpr int kStyleIds[7] = {1017, 1105, 1099, 1106, 1107, 1108, 1109};

    // `style` 0-6 and `speed` 0-2 (-1: none chosen) start the controls; in PAIR mode the speed box
    // stays disabled.
    CDisplaySettingsDlg(wxWindow* parent, int style, int speed, bool pairMode);

    int GetStyle() const;
    int GetSpeed() const; // -1 when none is chosen
    void SetValues(int style, int speed);

private:
    void OnDefaults(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxRadioButton* m_styles[7] = {};
    wxComboBox* m_speed = nullptr;
};
