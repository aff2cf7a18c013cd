/*
 * A dialog for print style, size, margins, header, footer and alignment, with a live preview of
 * the page. The values live in m_model: ReadControls copies the controls into it and WriteControls
 * copies it back, and between the two a handler lets the model work out the change. m_writing is
 * raised while code fills the edits, so that their text handlers do not take it for typing. The
 * printer's metrics come from a function the dialog holds and may be missing; the preview then
 * stays blank.
 */
#include "viewersharedui/CPrintOptionsDlg.h"

#include "desktop/Desktop.h"
#include "viewershared/DisplayScaler.h"
#include "viewershared/PrintPage.h"
#include "viewersharedui/CLabelCtrl.h"
#include "viewersharedui/PrintSetup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using namespace viewer;

namespace {

// Fixed numbers, so that a control can be looked up by id, as Check does.
enum : int {
    kStyleId = 1010,
    kLeftId = 1000,
    kTopId = 1001,
    kBottomId = 1002,
    kRightId = 1003,
    kHeightEditId = 1053,
    kWidthEditId = 1054,
    kWidthSpinId = 1055,
    kMinimumId = 1038,
    kDefaultsId = 1020,
    kPrintSetupId = 1065,
    kPreviewId = 1063,
    kAspectId = 1062,
    kLandscapeId = 1064,
    kPrintDirectId = 1067,
    kPrintSaveId = 1068,
    kPrintSaveOpenId = 1069,
};
// The margin arrays are indexed by side in the order left, top, right, bottom. The ids run with
// bottom before right, so an id cannot be computed from the side.
constexpr int kMarginIds[4] = {kLeftId, kTopId, kRightId, kBottomId};
constexpr int kMarginSpinIds[4] = {1032, 1035, 1037, 1036};
constexpr int kHeaderIds[4] = {1026, 1030, 1025, 1028};
constexpr const char* kHeaderTexts[4] = {"File Info", "URL Info", "Image Info", "Print Info"};
constexpr int kFooterIds[2] = {1027, 1033};
constexpr const char* kFooterTexts[2] = {"Page No", "Date"};
constexpr const char* kMarginTexts[4] = {"Left", "Top", "Right", "Bottom"};

constexpr const char* kPrintDirectText = "Printing will start as soon as the PRINT Button is Clicked from "
                                         "the Toolbar without \n\nprompting for the "
                                         "Print Dialog box.CHECK  this option if you want  to Print Direct";
constexpr const char* kPrintSaveText =
    "Patents will be Saved and Printed at the same time. \n\nCHECK this option "
    "if you want to Print AND Save at the same time.";

// Breaks the explanation texts into lines of at most `width` pixels of `window`'s font; the
// texts' own line breaks stay.
wxString WrapText(const wxWindow* window, const wxString& text, int width) {
    // Words join the line while the result still fits. The first word of a line is taken even if
    // it is too wide, so a long word sticks out instead of being lost or preceded by an empty
    // line.
    wxString out;
    // The '\0' switches off wxSplit's escape character, so the text is split at each separator and
    // backslashes stay as they are.
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && window->GetTextExtent(candidate).x > width) {
                out += line + "\n";
                line = word;
            } else {
                line = candidate;
            }
        }
        out += line + "\n";
    }
    // A line feed follows each paragraph, so there is one too many at the end.
    out.RemoveLast();
    return out;
}

} // namespace

// The order matters: the model gets the values and the facts of the image, the controls are built,
// the model reads the printer and makes a layout, and only then are the controls filled. The edits
// thus show what the model holds after it has seen the printer. Without a printer those two steps
// are left out and the given values are shown.
CPrintOptionsDlg::CPrintOptionsDlg(wxWindow* parent, const Form& form, const PrintOptionsValues& values,
                                   const raster::Image& image)
    : wxDialog(parent, 256, form.caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_model(form.key, form.printModes), m_image(image), m_printModes(form.printModes),
      m_colour(FromColorRef(form.colour)) {
    m_model.values = values;
    m_model.image = PrintImageOf(image);
    // A form may bring its own source of metrics; otherwise the printer chosen in Print Setup is
    // asked.
    m_printer = form.printer ? form.printer : [] { return ChosenPrinterMetrics(); };
    SetBackgroundColour(m_colour);
    Build(form);
    if (std::optional<PrinterMetrics> printer = Printer()) {
        m_model.ReadPrinterMetrics(*printer);
        m_model.Layout(*printer);
    }
    WriteControls();
    SetSpins();
    ShowSizeControls(m_model.SizeControlsShown());
    ShowAspectCheck(m_model.AspectCheckShown());
    Layout();
    Fit();
    CentreOnParent();
}

// The source is asked anew at each call, so a printer changed in the meantime is noticed. Callers
// must be ready for an empty result.
std::optional<PrinterMetrics> CPrintOptionsDlg::Printer() const {
    return m_printer ? m_printer() : std::nullopt;
}

// Null when no window has the id or when it is not a check box.
wxCheckBox* CPrintOptionsDlg::Check(int id) const {
    return dynamic_cast<wxCheckBox*>(FindWindow(id));
}

// Creates the controls, their arrangement and the handlers, but fills in no values; that is left
// to WriteControls. The three print mode boxes are created only with form.printModes, so they may
// be used only under that flag or after a null check.
void CPrintOptionsDlg::Build(const Form& form) {
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);

    // Size.
    auto* size = new wxStaticBoxSizer(wxVERTICAL, this, "Size");
    wxWindow* sb = size->GetStaticBox();
    auto* styleRow = new wxBoxSizer(wxHORIZONTAL);
    styleRow->Add(new wxStaticText(sb, wxID_ANY, "Print Style"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    m_style = new wxChoice(sb, kStyleId);
    for (std::string_view name : kPrintStyleNames)
        m_style->Append(wxString::FromUTF8(name.data(), name.size()));
    styleRow->Add(m_style, 1);
    size->Add(styleRow, 0, wxALL | wxEXPAND, 4);
    m_aspect = new wxCheckBox(sb, kAspectId, "Maintain Aspect Ratio");
    size->Add(m_aspect, 0, wxALL, 4);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    // Adds a label, an edit and a spin button to the row and hands them back through the reference
    // parameters.
    auto addSize = [&](const char* text, int labelId, int editId, int spinId, wxTextCtrl*& edit,
                       wxSpinButton*& spin, wxWindow*& label) {
        label = new wxStaticText(sb, labelId, text);
        edit = new wxTextCtrl(sb, editId, "", wxDefaultPosition, wxSize(60, -1));
        spin =
            new wxSpinButton(sb, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
        sizeRow->Add(label, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
        sizeRow->Add(edit, 0, wxALIGN_CENTRE_VERTICAL);
        sizeRow->Add(spin, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 10);
    };
    // The desktop viewer's form numbers the size labels and the height spin its own way.
    const int idBase = form.printModes ? 10000 : 0;
    addSize("Width", idBase + 1057, kWidthEditId, kWidthSpinId, m_width, m_widthSpin, m_widthLabel);
    addSize("Height", idBase + 1058, kHeightEditId, idBase + 1056, m_height, m_heightSpin, m_heightLabel);
    size->Add(sizeRow, 0, wxALL, 4);
    left->Add(size, 0, wxEXPAND | wxBOTTOM, 6);

    // Margins.
    auto* margins = new wxStaticBoxSizer(wxVERTICAL, this, "Margins (inches)");
    wxWindow* mb = margins->GetStaticBox();
    // Six columns take two margins in a row, each with its text, edit and spin: Left and Top
    // above, Right and Bottom below.
    auto* grid = new wxFlexGridSizer(6, 4, 4);
    for (int side : {kLeft, kTop, kRight, kBottom}) {
        grid->Add(new wxStaticText(mb, wxID_ANY, kMarginTexts[side]), 0, wxALIGN_CENTRE_VERTICAL);
        m_margin[side] = new wxTextCtrl(mb, kMarginIds[side], "", wxDefaultPosition, wxSize(60, -1));
        m_marginSpin[side] = new wxSpinButton(mb, kMarginSpinIds[side], wxDefaultPosition, wxDefaultSize,
                                              wxSP_VERTICAL | wxSP_ARROW_KEYS);
        grid->Add(m_margin[side], 0, wxALIGN_CENTRE_VERTICAL);
        grid->Add(m_marginSpin[side], 0, wxALIGN_CENTRE_VERTICAL);
    }
    margins->Add(grid, 0, wxALL, 4);
    margins->Add(new wxButton(mb, kMinimumId, "Minimum"), 0, wxALL, 4);
    left->Add(margins, 0, wxEXPAND | wxBOTTOM, 6);

    // Header and footer side by side.
    auto* hf = new wxBoxSizer(wxHORIZONTAL);
    auto* header = new wxStaticBoxSizer(wxVERTICAL, this, "Header");
    header->GetStaticBox()->SetId(1066);
    for (int i = 0; i < 4; ++i) {
        m_header[i] = new wxCheckBox(header->GetStaticBox(), kHeaderIds[i], kHeaderTexts[i]);
        header->Add(m_header[i], 0, wxALL, 2);
    }
    auto* footer = new wxStaticBoxSizer(wxVERTICAL, this, "Footer");
    for (int i = 0; i < 2; ++i) {
        m_footer[i] = new wxCheckBox(footer->GetStaticBox(), kFooterIds[i], kFooterTexts[i]);
        footer->Add(m_footer[i], 0, wxALL, 2);
    }
    hf->Add(header, 1, wxEXPAND | wxRIGHT, 6);
    hf->Add(footer, 1, wxEXPAND);
    left->Add(hf, 0, wxEXPAND | wxBOTTOM, 6);

    // Alignment.
    auto* align = new wxBoxSizer(wxHORIZONTAL);
    auto* horz = new wxStaticBoxSizer(wxVERTICAL, this, "Horizontal");
    const char* horzTexts[3] = {"Left", "Center", "Right"};
    const char* vertTexts[3] = {"Top", "Center", "Bottom"};
    for (int i = 0; i < 3; ++i) {
        // The ids 1046 to 1048 follow the loop index, and that index is also the value
        // ReadControls stores in horzAlign. The vertical buttons work the same way from 1050.
        m_horz[i] = new wxRadioButton(horz->GetStaticBox(), 1046 + i, horzTexts[i], wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        horz->Add(m_horz[i], 0, wxALL, 2);
    }
    auto* vert = new wxStaticBoxSizer(wxVERTICAL, this, "Vertical");
    for (int i = 0; i < 3; ++i) {
        m_vert[i] = new wxRadioButton(vert->GetStaticBox(), 1050 + i, vertTexts[i], wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        vert->Add(m_vert[i], 0, wxALL, 2);
    }
    align->Add(horz, 1, wxEXPAND | wxRIGHT, 6);
    align->Add(vert, 1, wxEXPAND);
    left->Add(align, 0, wxEXPAND);
    columns->Add(left, 0, wxALL, 8);

    // Preview and the print modes.
    auto* right = new wxBoxSizer(wxVERTICAL);
    m_preview = new wxPanel(this, kPreviewId, wxDefaultPosition, wxSize(300, 330), wxBORDER_SUNKEN);
    // wxAutoBufferedPaintDC in PaintPreview requires this background style.
    m_preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
    right->Add(m_preview, 0, wxEXPAND | wxBOTTOM, 6);
    m_landscape = new wxCheckBox(this, kLandscapeId, "If Landscaped image, Print in Landscape Mode");
    right->Add(m_landscape, 0, wxBOTTOM, 6);
    if (form.printModes) {
        // Makes a titled box with a check box and its wrapped explanation. The box is returned
        // because the save mode puts a second check box into it.
        auto mode = [&](const char* title, int checkId, int labelId, const char* text, wxCheckBox*& check) {
            auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            check = new wxCheckBox(box->GetStaticBox(), checkId, "");
            auto* label = new CLabelCtrl(box->GetStaticBox(), labelId, "", wxDefaultPosition, wxDefaultSize);
            label->SetLabel(WrapText(label, text, 300));
            // Measured only after the wrapped text is set, since the best size depends on its
            // lines.
            label->SetMinSize(label->GetBestSize());
            label->SetBkColor(FromColorRef(0xD2FFD2));
            row->Add(check, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
            row->Add(label, 1, wxEXPAND);
            box->Add(row, 0, wxALL | wxEXPAND, 2);
            right->Add(box, 0, wxEXPAND | wxBOTTOM, 4);
            return box;
        };
        mode("PRINT DIRECT", kPrintDirectId, 1156, kPrintDirectText, m_printDirect);
        wxStaticBoxSizer* save = mode("PRINT PLUS SAVE", kPrintSaveId, 1157, kPrintSaveText, m_printSave);
        auto* openRow = new wxBoxSizer(wxHORIZONTAL);
        m_printSaveOpen = new wxCheckBox(save->GetStaticBox(), kPrintSaveOpenId, "");
        openRow->Add(m_printSaveOpen, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
        openRow->Add(new wxStaticText(save->GetStaticBox(), wxID_ANY,
                                      "Open Patent with Lentara after Printing and Saving."),
                     0, wxALIGN_CENTRE_VERTICAL);
        save->Add(openRow, 0, wxALL, 2);
    }
    columns->Add(right, 0, wxTOP | wxRIGHT | wxBOTTOM, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, form.printModes ? "Save Settings" : "OK");
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kDefaultsId, form.printModes ? "Show Defaults" : "Defaults"), 0, wxRIGHT,
                 6);
    buttons->Add(new wxButton(this, kPrintSetupId, "Print Setup"), 0);
    ok->SetDefault();

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(columns, 0);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizer(top);

    // Events.
    m_preview->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintPreview(); });
    m_style->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangePrintStyle(); });
    for (int side : {kLeft, kTop, kRight, kBottom}) {
        // The side is captured by value, as the loop variable is gone when the handler runs.
        m_marginSpin[side]->Bind(wxEVT_SPIN, [this, side](wxSpinEvent& e) {
            SpinMargin(static_cast<MarginSide>(side), e.GetPosition());
        });
        m_margin[side]->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (m_writing)
                return;
            ReadControls();
            RedrawPreview();
        });
    }
    // A position counts tenths of an inch, so 85 stands for 8.5. SetValue sends a text event,
    // unlike ChangeValue, and so the edit's handler runs OnChangeWidth and updates the model and
    // the height.
    m_widthSpin->Bind(wxEVT_SPIN,
                      [this](wxSpinEvent& e) { m_width->SetValue(FormatInches(e.GetPosition() * 0.1)); });
    m_heightSpin->Bind(wxEVT_SPIN,
                       [this](wxSpinEvent& e) { m_height->SetValue(FormatInches(e.GetPosition() * 0.1)); });
    m_width->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_writing)
            OnChangeWidth();
    });
    m_height->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_writing)
            OnChangeHeight();
    });
    m_aspect->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAspectCheck(); });
    m_landscape->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        m_model.values.landscape = m_landscape->GetValue();
        RedrawPreview();
    });
    auto readRedraw = [this](wxCommandEvent&) {
        ReadControls();
        RedrawPreview();
    };
    for (wxCheckBox* c : m_header)
        c->Bind(wxEVT_CHECKBOX, readRedraw);
    for (wxCheckBox* c : m_footer)
        c->Bind(wxEVT_CHECKBOX, readRedraw);
    for (wxRadioButton* r : m_horz)
        r->Bind(wxEVT_RADIOBUTTON, readRedraw);
    for (wxRadioButton* r : m_vert)
        r->Bind(wxEVT_RADIOBUTTON, readRedraw);
    if (m_printSave)
        m_printSave->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPrintSaveCheck(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefaults(); }, kDefaultsId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnMinimum(); }, kMinimumId);
    // The event is not skipped, so wx's own handling of OK does not run and OnSaveSettings alone
    // decides whether the dialog closes.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveSettings(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The result of the setup is not looked at: the metrics are asked for again either
            // way, and after a cancel they describe the choice that still holds. The spins follow,
            // because their ranges come from the model.
            CPrintSetupDlg setup(this, m_colour);
            setup.ShowModal();
            ReadControls();
            if (std::optional<PrinterMetrics> printer = Printer())
                m_model.ReadPrinterMetrics(*printer);
            SetSpins();
            RedrawPreview();
        },
        kPrintSetupId);
}

// Covers the aspect check as well as the size row. ShowAspectCheck therefore has to come after
// this call, as it does in each caller, or its choice would be overwritten.
void CPrintOptionsDlg::ShowSizeControls(bool show) {
    for (wxWindow* w : {static_cast<wxWindow*>(m_width), static_cast<wxWindow*>(m_height),
                        static_cast<wxWindow*>(m_widthSpin), static_cast<wxWindow*>(m_heightSpin),
                        m_widthLabel, m_heightLabel, static_cast<wxWindow*>(m_aspect)})
        w->Show(show);
    Layout();
}

void CPrintOptionsDlg::ShowAspectCheck(bool show) {
    m_aspect->Show(show);
    Layout();
}

void CPrintOptionsDlg::SetSpins() {
    auto set = [](wxSpinButton* spin, const SpinRange& r) {
        // An upper limit below the lower one is raised to it, because std::clamp needs ordered
        // limits. Lower 3, upper 1 and position 5 give the range 3 to 3 and the value 3.
        spin->SetRange(r.lower, std::max(r.lower, r.upper));
        spin->SetValue(std::clamp(r.position, r.lower, std::max(r.lower, r.upper)));
    };
    for (int side : {kLeft, kTop, kRight, kBottom})
        set(m_marginSpin[side], m_model.MarginSpin(static_cast<MarginSide>(side)));
    set(m_widthSpin, m_model.WidthSpin());
    set(m_heightSpin, m_model.HeightSpin());
}

// Copies the controls into the model. Handlers call it before they change the model, since
// WriteControls would otherwise put older values over what was just typed. m_unparsed is cleared
// each time and ends at the first edit without a number, in the order of the margins, width and
// height.
void CPrintOptionsDlg::ReadControls() {
    PrintSettings& s = m_model.values.settings;
    if (m_style->GetSelection() != wxNOT_FOUND)
        s.style = m_style->GetSelection();
    // An edit that does not hold a number keeps the value it had; Save Settings reports it.
    m_unparsed = nullptr;
    auto read = [this](wxTextCtrl* edit, double& value) {
        if (const auto number = ParseInchesText(std::string(edit->GetValue().utf8_string())))
            value = *number;
        else if (!m_unparsed)
            m_unparsed = edit;
    };
    // Margin gives access to the model's own value, so the number is written straight into it.
    for (int side : {kLeft, kTop, kRight, kBottom})
        read(m_margin[side], m_model.Margin(static_cast<MarginSide>(side)));
    read(m_width, s.widthSize);
    read(m_height, s.heightSize);
    s.maintainAspect = m_aspect->GetValue();
    s.headerFileName = m_header[0]->GetValue();
    s.headerUrlName = m_header[1]->GetValue();
    s.headerImageInfo = m_header[2]->GetValue();
    s.headerPrintInfo = m_header[3]->GetValue();
    s.footerPageNum = m_footer[0]->GetValue();
    s.footerDate = m_footer[1]->GetValue();
    // The loop index is the stored alignment; if no button of a group is on, the earlier value
    // stays.
    for (int i = 0; i < 3; ++i) {
        if (m_horz[i]->GetValue())
            s.horzAlign = i;
        if (m_vert[i]->GetValue())
            s.vertAlign = i;
    }
    m_model.values.landscape = m_landscape->GetValue();
    if (m_printModes) {
        m_model.values.printDirect = m_printDirect->GetValue();
        m_model.values.printSave = m_printSave->GetValue();
        m_model.values.printSaveOpen = m_printSaveOpen->GetValue();
    }
}

// The reverse of ReadControls. Style and alignments are limited only for display: a style of 7
// selects entry 3, and the model keeps the 7 until the next ReadControls stores what is shown.
void CPrintOptionsDlg::WriteControls() {
    m_writing = true;
    const PrintSettings& s = m_model.values.settings;
    m_style->SetSelection(std::clamp(s.style, 0, 3));
    for (int side : {kLeft, kTop, kRight, kBottom})
        m_margin[side]->ChangeValue(FormatInches(m_model.Margin(static_cast<MarginSide>(side))));
    m_width->ChangeValue(FormatInches(s.widthSize));
    m_height->ChangeValue(FormatInches(s.heightSize));
    m_aspect->SetValue(s.maintainAspect);
    m_header[0]->SetValue(s.headerFileName);
    m_header[1]->SetValue(s.headerUrlName);
    m_header[2]->SetValue(s.headerImageInfo);
    m_header[3]->SetValue(s.headerPrintInfo);
    m_footer[0]->SetValue(s.footerPageNum);
    m_footer[1]->SetValue(s.footerDate);
    m_horz[std::clamp(s.horzAlign, 0, 2)]->SetValue(true);
    m_vert[std::clamp(s.vertAlign, 0, 2)]->SetValue(true);
    m_landscape->SetValue(m_model.values.landscape);
    if (m_printModes) {
        m_printDirect->SetValue(m_model.values.printDirect);
        m_printSave->SetValue(m_model.values.printSave);
        m_printSaveOpen->SetValue(m_model.values.printSaveOpen);
        // Opening after saving can be ticked only while saving is on, the same rule
        // OnPrintSaveCheck keeps when the user clicks.
        m_printSaveOpen->Enable(m_model.values.printSave);
    }
    m_writing = false;
}

// Update paints at once, so the preview keeps up while a spin button is held down.
void CPrintOptionsDlg::RedrawPreview() {
    m_preview->Refresh(true);
    m_preview->Update();
}

// The model takes the position and returns the text for the edit. The edit's handler does not run
// for this change, so the preview has to be redrawn here.
void CPrintOptionsDlg::SpinMargin(MarginSide side, int position) {
    m_writing = true;
    m_margin[side]->ChangeValue(m_model.SpinMargin(side, position));
    m_writing = false;
    RedrawPreview();
}

// Does nothing without a printer, since the model is given fresh metrics before it is asked for
// the minimum. The controls are read before Minimum so that the other settings typed so far
// survive WriteControls, which fills all of them from the model.
void CPrintOptionsDlg::OnMinimum() {
    std::optional<PrinterMetrics> printer = Printer();
    if (!printer)
        return;
    m_model.ReadPrinterMetrics(*printer);
    ReadControls();
    m_model.Minimum();
    SetSpins();
    WriteControls();
    RedrawPreview();
}

// The controls are read before SetStyle, so typed sizes and margins reach the model first. The new
// style decides which size controls are visible. Spins and edits are then refilled, as the model
// may hold other ranges and values for it.
void CPrintOptionsDlg::OnSelChangePrintStyle() {
    ReadControls();
    m_model.SetStyle(m_style->GetSelection());
    ShowSizeControls(m_model.SizeControlsShown());
    ShowAspectCheck(m_model.AspectCheckShown());
    SetSpins();
    WriteControls();
    RedrawPreview();
}

// Runs with each change of the width text. Only the height edit is rewritten; writing to the width
// edit as well would disturb the text and the cursor while the user types. A width that is no
// number leaves the last good one in force, because ReadControls does not store it.
void CPrintOptionsDlg::OnChangeWidth() {
    ReadControls();
    m_model.ChangeWidth(m_model.values.settings.widthSize);
    RedrawPreview();
    m_writing = true;
    m_height->ChangeValue(FormatInches(m_model.values.settings.heightSize));
    m_writing = false;
}

// Mirrors OnChangeWidth, except that the model can turn the change down. In that case the width
// edit and the preview stay as they are.
void CPrintOptionsDlg::OnChangeHeight() {
    ReadControls();
    if (!m_model.ChangeHeight(m_model.values.settings.heightSize))
        return;
    RedrawPreview();
    m_writing = true;
    m_width->ChangeValue(FormatInches(m_model.values.settings.widthSize));
    m_writing = false;
}

void CPrintOptionsDlg::OnAspectCheck() {
    // The check has already turned; keeping the aspect again recomputes the height from the width.
    ReadControls();
    // Turning the check off recomputes nothing, so both sizes stay.
    if (m_model.values.settings.maintainAspect)
        m_model.ChangeWidth(m_model.values.settings.widthSize);
    WriteControls();
    RedrawPreview();
}

// Turning saving off also clears the open option, so this handler cannot leave opening on without
// saving. Both values go to the model at once, without a full ReadControls, and the preview needs
// no redraw because neither affects the page.
void CPrintOptionsDlg::OnPrintSaveCheck() {
    if (!m_printSave)
        return;
    const bool on = m_printSave->GetValue();
    m_printSaveOpen->Enable(on);
    if (!on)
        m_printSaveOpen->SetValue(false);
    m_model.values.printSave = on;
    m_model.values.printSaveOpen = m_printSaveOpen->GetValue();
}

// The controls are read first, so a setting that Defaults does not touch keeps what is shown. The
// size controls are hidden without asking the model, which relies on a default style that needs no
// size entry. A change of that default must be matched here.
void CPrintOptionsDlg::OnDefaults() {
    ReadControls();
    m_model.Defaults();
    ShowSizeControls(false);
    ShowAspectCheck(false);
    SetSpins();
    WriteControls();
    RedrawPreview();
}

// ReadControls sets m_unparsed anew, so only the present texts count. One edit is reported at a
// time: with letters in both Left and Right, the first click stops at Left, and the next one,
// after Left is corrected, stops at Right.
void CPrintOptionsDlg::OnSaveSettings() {
    ReadControls();
    m_model.Save(); // a key that cannot be opened writes nothing, without a message
    if (wxTextCtrl* edit = m_unparsed) {
        // The values held are written, never a number made up from the text; the dialog stays
        // open on the edit to correct.
        desktop::Messages().Show(kEnterNumberMessage, std::string(GetTitle().utf8_string()),
                                 desktop::Buttons::Ok, desktop::Icon::Warning);
        edit->SetFocus();
        edit->SelectAll();
        return;
    }
    // EndModal may be called only during ShowModal. A dialog opened with Show is just hidden, so
    // its owner still has to destroy it.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// Turns the printer's sheet and the model's layout into rectangles in pixels of the preview panel.
// Without a printer, or when the page comes out with no width, the rectangles stay empty, and
// PaintPreview detects that by the page.
CPrintOptionsDlg::PreviewGeometry CPrintOptionsDlg::ComputePreview() {
    PreviewGeometry g;
    std::optional<PrinterMetrics> printer = Printer();
    if (!printer)
        return g;
    const wxSize frame = m_preview->GetClientSize();
    const PreviewPage page = ComputePreviewPage(m_model.SheetFor(*printer), frame.x, frame.y);
    if (page.width <= 0)
        return g;
    const PrintRect r = m_model.Layout(*printer);
    g.page = wxRect(page.left, page.top, page.width, page.height);
    g.printable = wxRect(page.printableLeft, page.printableTop, page.printableRight - page.printableLeft,
                         page.printableBottom - page.printableTop);
    // The layout counts from the corner of the printable area, so a position is scaled and then
    // shifted by that corner: r.x 100 at a scale of 0.5 and a printable left of 20 gives 70. Sizes
    // are cut to whole pixels but kept at 1 or more, so a tiny image remains visible.
    g.image = wxRect(page.printableLeft + static_cast<int>(r.x * page.scaleX),
                     page.printableTop + static_cast<int>(r.y * page.scaleY),
                     std::max(1, static_cast<int>(r.width * page.scaleX)),
                     std::max(1, static_cast<int>(r.height * page.scaleY)));
    return g;
}

// Paints the grey page, the white printable area and the picture in that order, each over the one
// before, so the grey that remains marks the unprintable border. The geometry is worked out at
// each paint, so after a change of model or printer a refresh is all that is needed.
void CPrintOptionsDlg::PaintPreview() {
    wxAutoBufferedPaintDC dc(m_preview);
    dc.SetBackground(wxBrush(m_preview->GetBackgroundColour()));
    dc.Clear();
    const PreviewGeometry g = ComputePreview();
    if (g.page.IsEmpty())
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(FromColorRef(0x808080)));
    dc.DrawRectangle(g.page);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(g.printable);
    if (m_image.Empty())
        return;
    // Only the part inside the frame is rendered.
    const wxRect visible = g.image.Intersect(wxRect(wxPoint(0, 0), m_preview->GetClientSize()));
    if (visible.IsEmpty())
        return;
    // The false skips clearing the pixels, as the renderer is asked for exactly this width and
    // height.
    wxImage picture(visible.width, visible.height, false);
    // The image is scaled to its full preview size, but only the visible window is produced,
    // starting at its offset in the scaled picture. An image at x -40 that is visible from 0
    // starts at offset 40.
    RenderScaled(m_image, g.image.width, g.image.height, visible.x - g.image.x, visible.y - g.image.y,
                 visible.width, visible.height, picture.GetData());
    dc.DrawBitmap(wxBitmap(picture), visible.x, visible.y);
}
