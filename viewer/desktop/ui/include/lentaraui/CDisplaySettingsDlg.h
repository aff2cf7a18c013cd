// 263 "Display Settings" of the desktop viewer: how a page is sized, how fast slides play, and
// whether local TIFF files open with this program. Saving writes the values and associates local
// TIFF files or gives them back to their earlier handler (lentara::AssociationSettings).
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxComboBox;
class wxRadioButton;

namespace lentara {

// The desktop viewer's own copy of the display settings dialog (the control's is
// ::CDisplaySettingsDlg).
class CDisplaySettingsDlg : public wxDialog {
public:
    static constexpr int kDialogId = 263;
    static constexpr int kDefaultsId = 1019, kSpeedId = 1018, kTiffId = 1079;
    static constexpr int kStyleIds[6] = {1017, 1105, 1099, 1106, 1107, 1108};

    CDisplaySettingsDlg(wxWindow* parent, int style, int speed, bool tiff);

    int GetStyle() const;
    int GetSpeed() const; // -1 when none is chosen
    bool GetTiff() const;
    void SetValues(int style, int speed, bool tiff);
    // "Defaults": style 5, Medium, TIFF ticked.
    void OnDefaults();

private:
    wxRadioButton* m_styles[6] = {};
    wxComboBox* m_speed = nullptr;
    wxCheckBox* m_tiff = nullptr;
};

} // namespace lentara
