// Print Options (256): how the shown image is laid on the printed page, with a live preview of
// the printer's sheet. The control runs it with its print modes; the desktop viewer runs it as
// "Print Size Settings" without them. "Save Settings" writes the preferences key it was given;
// Cancel writes nothing.
#pragma once

#include "raster/Image.h"
#include "viewershared/PrintOptionsModel.h"

#include <wx/dialog.h>

#include <functional>
#include <optional>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxRadioButton;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;
class CLabelCtrl;

class CPrintOptionsDlg : public wxDialog {
public:
    struct Form {
        std::string key;      // the preferences key written on Save Settings
        bool printModes;      // print direct, print plus save and open after exist
        wxString caption;     // "Print Options" or "Print Size Settings"
        std::uint32_t colour; // the dialog colour, 0x00BBGGRR
        // The printer's sheet; the chosen printer's (Print Setup) when empty.
        std::function<std::optional<viewer::PrinterMetrics>()> printer = {};
    };
    // `image` is copied for the preview; the values come in through `values`.
    CPrintOptionsDlg(wxWindow* parent, const Form& form, const viewer::PrintOptionsValues& values,
                     const raster::Image& image);

    viewer::PrintOptionsModel& Model() { return m_model; }

    // Handlers, also for tests.
    void OnDefaults();
    void OnMinimum();
    void OnSelChangePrintStyle();
    void OnChangeWidth();
    void OnChangeHeight();
    void OnAspectCheck();
    void OnPrintSaveCheck();
    void OnSaveSettings();
    void SpinMargin(viewer::MarginSide side, int position);

    // Reads the controls into the model; writes the model into the controls.
    void ReadControls();
    void WriteControls();
    void RedrawPreview();
    // Where the preview draws the sheet and the image in its frame; empty without a printer.
    struct PreviewGeometry {
        wxRect page, printable, image;
    };
    PreviewGeometry ComputePreview();

    wxTextCtrl* MarginEdit(viewer::MarginSide side) const { return m_margin[side]; }
    wxTextCtrl* WidthEdit() const { return m_width; }
    wxTextCtrl* HeightEdit() const { return m_height; }
    wxChoice* StyleChoice() const { return m_style; }
    wxCheckBox* Check(int id) const;

private:
    void Build(const Form& form);
    void ShowSizeControls(bool show);
    void ShowAspectCheck(bool show);
    void SetSpins();
    void PaintPreview();
    std::optional<viewer::PrinterMetrics> Printer() const;

    viewer::PrintOptionsModel m_model;
    raster::Image m_image;
    bool m_printModes;
    bool m_writing = false;
    wxColour m_colour;

    wxChoice* m_style = nullptr;
    wxTextCtrl* m_margin[4] = {};
    wxSpinButton* m_marginSpin[4] = {};
    wxTextCtrl* m_width = nullptr;
    wxTextCtrl* m_height = nullptr;
    wxSpinButton* m_widthSpin = nullptr;
    wxSpinButton* m_heightSpin = nullptr;
    wxWindow* m_widthLabel = nullptr;
    wxWindow* m_heightLabel = nullptr;
    wxCheckBox* m_aspect = nullptr;
    wxCheckBox* m_landscape = nullptr;
    wxCheckBox* m_header[4] = {}; // file, URL, image, print info
    wxCheckBox* m_footer[2] = {}; // page number, date
    wxRadioButton* m_horz[3] = {};
    wxRadioButton* m_vert[3] = {};
    wxCheckBox* m_printDirect = nullptr;
    wxCheckBox* m_printSave = nullptr;
    wxCheckBox* m_printSaveOpen = nullptr;
    wxTextCtrl* m_unparsed = nullptr; // the first numeric edit without a number at the last read
    wxPanel* m_preview = nullptr;
    std::function<std::optional<viewer::PrinterMetrics>()> m_printer;
};
