/*
 * Asks for the values of an imaging command and shows their effect on a reduced copy of the
 * picture before anything touches the real one. The constructor builds the controls that the
 * command's kind of dialog needs and leaves the other control pointers unset. A change in a
 * control leads to UpdatePreview, which collects the values through GetValues, scales those
 * measured in pixels and runs the command on the small copy. After OK the caller reads the same
 * GetValues, at full scale, and runs the command itself.
 */
#include "lentaraui/ImagingDialogs.h"

#include "desktopwx/WxText.h"
#include "lentaraui/LentaraDialogs.h"
#include "viewershared/RegionShape.h"
#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/image.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using desktopwx::ToWx;
using namespace lentara;

namespace {

// A picture centred on a square of the dialog's colour.
wxBitmap PreviewBitmap(const raster::Image& image, int side) {
    // The image is created without clearing its pixels, so the fill below is what gives them a
    // defined colour.
    wxImage square(side, side, false);
    const wxColour back = FromColorRef(kLentaraDialogColour);
    square.SetRGB(wxRect(0, 0, side, side), back.Red(), back.Green(), back.Blue());
    std::vector<std::uint8_t> rgb;
    // An empty picture, one larger than the square or one that cannot be converted leaves the
    // plain square. UpdatePreview relies on this to show a failed command.
    if (!image.Empty() && image.Width() <= side && image.Height() <= side && viewer::ImageRgb(image, rgb)) {
        wxImage picture(image.Width(), image.Height(), false);
        // Relies on ImageRgb giving three bytes per pixel without row padding, the layout wxImage
        // uses; a longer buffer would run past the picture.
        std::memcpy(picture.GetData(), rgb.data(), rgb.size());
        // Half the free space goes on either side: a 60 x 40 picture on a square of 100 lands at
        // (20, 30).
        square.Paste(picture, (side - image.Width()) / 2, (side - image.Height()) / 2);
    }
    return wxBitmap(square);
}

// The slider holds whole numbers, and the divisor turns them into the value shown: 150 reads "150"
// with divisor 1 and "1.50" with divisor 100.
wxString LevelText(const LevelSpec& spec, int value) {
    if (spec.divisor == 1)
        return wxString::Format("%d", value);
    return wxString::Format("%.2f", static_cast<double>(value) / spec.divisor);
}

} // namespace

CImagingDlg::CImagingDlg(wxWindow* parent, const ImagingCommand& command, const raster::Image& image)
    : wxDialog(parent, wxID_ANY, ToWx(DialogCaption(command))), m_command(command),
      m_initial(InitialValues(command, image)) {
    SetBackgroundColour(FromColorRef(kLentaraDialogColour));
    // The preview works on a copy small enough to redo at every change.
    m_preview = PreviewCopy(image, kPreviewSide);
    // The ratio of the copy to the full image, used to shrink pixel sizes for the preview: a copy
    // 200 wide of an image 2000 wide gives 0.1. The test also avoids dividing by a width of zero.
    if (!image.Empty() && !m_preview.Empty())
        m_previewScale = static_cast<double>(m_preview.Width()) / image.Width();

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* values = new wxFlexGridSizer(2, 8, 12);
    values->AddGrowableCol(1);
    auto label = [&](const wxString& text) {
        values->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };

    // A case creates its own controls and nothing else. GetValues and UpdatePreview depend on the
    // other pointers staying null.
    switch (command.dialog) {
    case ImagingDialog::Level: {
        // A command without a level of its own falls back to a plain 0 to 100 slider.
        const LevelSpec spec = LevelFor(command.id).value_or(LevelSpec{"Value", 0, 100, 0});
        label(ToWx(spec.label) + ":");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_level = new wxSlider(this, wxID_ANY, m_initial.level, spec.minimum, spec.maximum, wxDefaultPosition,
                               wxSize(220, -1));
        // The fixed width, together with wxST_NO_AUTORESIZE, keeps the row still while the number
        // gains or loses digits.
        m_levelText = new wxStaticText(this, wxID_ANY, LevelText(spec, m_initial.level), wxDefaultPosition,
                                       wxSize(48, -1), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        row->Add(m_level, 1, wxALIGN_CENTER_VERTICAL);
        row->Add(m_levelText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
        values->Add(row, 1, wxEXPAND);
        // The spec is captured by copy because the handler runs after this local variable is gone.
        m_level->Bind(wxEVT_SLIDER, [this, spec](wxCommandEvent&) {
            m_levelText->SetLabel(LevelText(spec, m_level->GetValue()));
            UpdatePreview();
        });
        break;
    }
    case ImagingDialog::Angle:
    case ImagingDialog::Halftone: {
        label("Angle (degrees):");
        // Halftone angles run from -90 to 90, shear from -45 to 45 and other rotations from -360
        // to 360, in steps of half a degree, which the single decimal digit can show.
        const double limit =
            command.dialog == ImagingDialog::Halftone ? 90 : (command.id == ID_SHEAR ? 45 : 360);
        m_angle = new wxSpinCtrlDouble(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, -limit, limit, m_initial.angle, 0.5);
        m_angle->SetDigits(1);
        values->Add(m_angle, 0, wxEXPAND);
        m_angle->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent&) { UpdatePreview(); });
        if (command.dialog == ImagingDialog::Angle) {
            label("Back color:");
            const raster::Rgb c = m_initial.colour;
            m_back = new wxColourPickerCtrl(this, wxID_ANY, wxColour(c.r, c.g, c.b));
            values->Add(m_back, 0);
            m_back->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent&) { UpdatePreview(); });
        }
        if (command.id == ID_SHEAR) {
            label("Direction:");
            // The order matters: GetValues takes index 1 to mean vertical.
            const wxString choices[] = {"Horizontal", "Vertical"};
            m_direction = new wxRadioBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 2,
                                         choices, 2, wxRA_SPECIFY_COLS);
            values->Add(m_direction, 0);
            m_direction->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { UpdatePreview(); });
        }
        break;
    }
    case ImagingDialog::Size: {
        label("Width (pixels):");
        m_width = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 1, raster::kMaxSide, m_initial.width);
        values->Add(m_width, 0, wxEXPAND);
        label("Height (pixels):");
        m_height = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 1, raster::kMaxSide, m_initial.height);
        values->Add(m_height, 0, wxEXPAND);
        // Fills the label column, so that the check box lands under the two number fields.
        values->AddSpacer(0);
        m_keepAspect = new wxCheckBox(this, wxID_ANY, "Maintain aspect ratio");
        m_keepAspect->SetValue(true);
        values->Add(m_keepAspect, 0);
        m_width->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { OnWidth(); });
        m_height->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { OnHeight(); });
        break;
    }
    case ImagingDialog::ColorDepth: {
        label("Bits per pixel:");
        // The order has to match the Depth enumeration, because the selection is cast to and from
        // it without a lookup.
        const wxString choices[] = {"1 bit (black and white)", "4 bits (16 colors)", "8 bits (256 colors)",
                                    "8 bits (256 shades of grey)", "24 bits (true color)"};
        m_depth = new wxRadioBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 5, choices, 1,
                                 wxRA_SPECIFY_COLS);
        m_depth->SetSelection(static_cast<int>(m_initial.depth));
        values->Add(m_depth, 0);
        label("Dithering:");
        const wxString dithers[] = {"None", "Floyd-Steinberg", "Stucki", "Ordered"};
        m_dither = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, dithers);
        m_dither->SetSelection(1);
        values->Add(m_dither, 0);
        // Dithering can be chosen only for 1 bit. The disabled list keeps its selection, and
        // GetValues still returns it.
        auto onDepth = [this](wxCommandEvent&) {
            m_dither->Enable(m_depth->GetSelection() == static_cast<int>(Depth::Bits1));
            UpdatePreview();
        };
        m_depth->Bind(wxEVT_RADIOBOX, onDepth);
        m_dither->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdatePreview(); });
        // Setting the selection in code sends no event, so the handler's rule is applied once by
        // hand.
        m_dither->Enable(m_initial.depth == Depth::Bits1);
        break;
    }
    default:
        break;
    }
    top->Add(values, 0, wxALL | wxEXPAND, 12);

    auto* pictures = new wxBoxSizer(wxHORIZONTAL);
    // The control is passed as a reference to the member pointer, so one helper fills both
    // m_before and m_after.
    auto picture = [&](const wxString& title, wxStaticBitmap*& control) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, wxID_ANY, title), 0, wxBOTTOM, 4);
        control = new wxStaticBitmap(this, wxID_ANY, PreviewBitmap(m_preview, kPreviewSide));
        column->Add(control, 0);
        pictures->Add(column, 0, wxRIGHT, 12);
    };
    picture("Before:", m_before);
    picture("After:", m_after);
    top->Add(pictures, 0, wxLEFT | wxRIGHT, 12);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_ok = new wxButton(this, wxID_OK, ToWx(command.okText));
    m_ok->SetDefault();
    buttons->Add(m_ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
    // The third button has no help pages behind it here: shown with its text, not clickable.
    m_button2 = new wxButton(this, wxID_ANY, ToWx(command.button2));
    m_button2->Disable();
    buttons->Add(m_button2, 0);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 12);
    SetSizerAndFit(top);
    CentreOnParent();
    // Shows the effect of the initial values before the user has changed any. It comes last
    // because it needs m_after.
    UpdatePreview();
}

// The height follows from the initial proportions, not from the current fields, so rounding errors
// do not add up over many changes. Starting from 800 x 600, a width of 400 gives 400 * 600 / 800 =
// 300. The clamp keeps a very flat picture at least 1 pixel high: from 3000 x 2, a width of 300
// gives 0.2, which rounds to 0 and becomes 1.
void CImagingDlg::OnWidth() {
    if (m_keepAspect->GetValue() && m_initial.width > 0 && !m_sizing) {
        // While this is set, a change event from the other field does not compute this one back.
        m_sizing = true;
        const double h = static_cast<double>(m_width->GetValue()) * m_initial.height / m_initial.width;
        m_height->SetValue(std::clamp(static_cast<int>(std::lround(h)), 1, raster::kMaxSide));
        m_sizing = false;
    }
    UpdatePreview();
}

// The mirror of OnWidth: from 800 x 600, a height of 150 gives a width of 200.
void CImagingDlg::OnHeight() {
    if (m_keepAspect->GetValue() && m_initial.height > 0 && !m_sizing) {
        m_sizing = true;
        const double w = static_cast<double>(m_height->GetValue()) * m_initial.width / m_initial.height;
        m_width->SetValue(std::clamp(static_cast<int>(std::lround(w)), 1, raster::kMaxSide));
        m_sizing = false;
    }
    UpdatePreview();
}

// Starts from the initial values and replaces those that have a control, so the rest reach the
// command unchanged.
ImagingValues CImagingDlg::GetValues() const {
    ImagingValues v = m_initial;
    if (m_level)
        v.level = m_level->GetValue();
    if (m_angle)
        v.angle = m_angle->GetValue();
    if (m_back) {
        const wxColour c = m_back->GetColour();
        v.colour = {c.Red(), c.Green(), c.Blue()};
    }
    if (m_direction)
        v.vertical = m_direction->GetSelection() == 1;
    if (m_width)
        v.width = m_width->GetValue();
    if (m_height)
        v.height = m_height->GetValue();
    if (m_depth)
        v.depth = static_cast<Depth>(m_depth->GetSelection());
    // With no selection the index is negative; 0, the "None" entry, is used instead.
    if (m_dither)
        v.dither = m_dither->GetSelection() < 0 ? 0 : m_dither->GetSelection();
    return v;
}

// Starts from m_preview on each call, so effects do not build up from one change to the next. For
// commands whose level is a size in pixels, a level of 20 at scale 0.1 is tried as 2, and a level
// of 3 as 1 rather than 0.
void CImagingDlg::UpdatePreview() {
    if (!m_after || m_preview.Empty())
        return;
    ImagingValues v = GetValues();
    raster::Image after = m_preview;
    if (m_command.dialog == ImagingDialog::Size) {
        // The new size at the preview's scale, so the picture shows the new proportions.
        v.width = std::max(1, static_cast<int>(std::lround(v.width * m_previewScale)));
        v.height = std::max(1, static_cast<int>(std::lround(v.height * m_previewScale)));
        // Shrinks a result that would not fit and never enlarges one. With a preview side of 200
        // and scale 0.1, a new size of 4000 x 1000 becomes 400 x 100; the factor is 0.5, so 200 x
        // 50 is drawn.
        const double fit = std::min(
            {1.0, static_cast<double>(kPreviewSide) / v.width, static_cast<double>(kPreviewSide) / v.height});
        v.width = std::max(1, static_cast<int>(v.width * fit));
        v.height = std::max(1, static_cast<int>(v.height * fit));
    }
    // Sizes in pixels shrink with the copy, so the preview looks as the full image will.
    if (m_command.id == ID_MOSAIC || m_command.id == ID_BLUR || m_command.id == ID_SHARPEN ||
        m_command.id == ID_OILIFY || m_command.id == ID_BLEND)
        v.level = std::max(1, static_cast<int>(std::lround(v.level * m_previewScale)));
    // On failure the picture is emptied, so the "After" square goes blank instead of showing an
    // outdated result.
    if (ApplyImaging(m_command.id, v, after) != raster::kOk) {
        after.Free();
    } else if (after.Width() > kPreviewSide || after.Height() > kPreviewSide) {
        after = PreviewCopy(after, kPreviewSide); // a turned or sheared copy grows
    }
    m_after->SetBitmap(PreviewBitmap(after, kPreviewSide));
}
