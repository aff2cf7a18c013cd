// The Imaging menu's dialogs. Each only collects the command's values and shows them applied to a
// reduced copy of the image; the command itself runs in the core (lentara/ImagingCommands.h).
// Caption, OK text and third button come from the command table.
#pragma once

#include "lentara/ImagingCommands.h"

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxRadioBox;
class wxSlider;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticBitmap;
class wxStaticText;

class CImagingDlg : public wxDialog {
public:
    // Side of the preview pictures in pixels.
    static constexpr int kPreviewSide = 160;

    CImagingDlg(wxWindow* parent, const lentara::ImagingCommand& command, const raster::Image& image);
    lentara::ImagingValues GetValues() const;
    // Redraws the After picture from the current values.
    void UpdatePreview();

    wxButton* m_ok = nullptr;
    wxButton* m_button2 = nullptr;
    // Level dialogs.
    wxSlider* m_level = nullptr;
    wxStaticText* m_levelText = nullptr;
    // Angle dialogs (rotate, shear, halftone).
    wxSpinCtrlDouble* m_angle = nullptr;
    wxColourPickerCtrl* m_back = nullptr;
    wxRadioBox* m_direction = nullptr;
    // Size dialogs.
    wxSpinCtrl* m_width = nullptr;
    wxSpinCtrl* m_height = nullptr;
    wxCheckBox* m_keepAspect = nullptr;
    // Color Depth.
    wxRadioBox* m_depth = nullptr;
    wxChoice* m_dither = nullptr;
    wxStaticBitmap* m_before = nullptr;
    wxStaticBitmap* m_after = nullptr;

private:
    void OnWidth();
    void OnHeight();

    const lentara::ImagingCommand& m_command;
    lentara::ImagingValues m_initial;
    raster::Image m_preview; // the reduced copy
    double m_previewScale = 1;
    bool m_sizing = false;
};
