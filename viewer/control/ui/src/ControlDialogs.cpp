/*
 * Builds the viewer's small modal dialogs in code, with wxWidgets sizers. A constructor paints the
 * background, adds the controls, sizes the window and centres it on its parent; the caller then
 * runs ShowModal and reads the result code or the getters while the dialog still exists. The
 * dialogs store no settings and change no document themselves. Child controls belong to their
 * parent window, so the pointers kept in members are never deleted here. Window and control ids
 * are fixed numbers, and some are computed from a loop index, so rows and ids have to move
 * together.
 */
#include "viewercontrolui/ControlDialogs.h"

#include "desktopwx/WxText.h"
#include "viewercontrol/ControlTexts.h"
#include "viewersharedui/CEditToolBar.h"
#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>

namespace {

// In COLORREF order the high byte is blue: FF blue, BB green and BB red make a light blue.
constexpr std::uint32_t kDialogColour = 0xFFBBBB;

using desktopwx::ToWx;

// A wrap width above 0 breaks the text into lines of at most that many pixels; the default -1
// leaves it unwrapped. The parent owns the returned control.
wxStaticText* Text(wxWindow* parent, const wxString& text, int id = wxID_ANY, int wrap = -1) {
    auto* t = new wxStaticText(parent, id, text);
    if (wrap > 0)
        t->Wrap(wrap);
    return t;
}

// A text field rather than a label, so that the user can select and copy the value but not change
// it. The height of -1 takes the platform's default.
wxTextCtrl* ReadOnly(wxWindow* parent, int id, const wxString& value, int width = 160) {
    return new wxTextCtrl(parent, id, value, wxDefaultPosition, wxSize(width, -1), wxTE_READONLY);
}

} // namespace

// Called before the controls are created, so that those which inherit their parent's background at
// creation pick up the colour.
void PaintControlDialog(wxDialog& dialog) {
    dialog.SetBackgroundColour(FromColorRef(kDialogColour));
}

CAboutDlg::CAboutDlg(wxWindow* parent, const wxString& version)
    : wxDialog(parent, 283, "About Sorvia", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 12);
    grid->Add(Text(this, "Product:"));
    grid->Add(Text(this, "Sorvia"));
    grid->Add(Text(this, "Version:"));
    grid->Add(Text(this, version));
    grid->Add(Text(this, "Bundle:"));
    grid->Add(Text(this, "Sorvia 2009"));
    top->Add(grid, 0, wxALL, 12);
    auto* link = new CLabelCtrl(this, 1146, ToWx(viewer::kMakerWebSite));
    link->SetLink(true).SetLinkCursor(wxCursor(wxCURSOR_HAND)).SetTextColor(FromColorRef(0xFF0000));
    // Given the dialog's colour explicitly, so that the link blends into the background.
    link->SetBkColor(FromColorRef(kDialogColour));
    top->Add(link, 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
    top->Add(CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    CentreOnParent();
}

// Shows one row per toolbar group: a numbered check box, the group's pictures and its help text.
// The two preset buttons change just the ticks and leave the dialog open; the caller takes the
// result from GetFlags after wxID_OK.
CToolbarHelpDlg::CToolbarHelpDlg(wxWindow* parent, const viewer::ToolbarFlags& flags)
    : wxDialog(parent, 513, "Help", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    static constexpr int kIds[10] = {1116, 1115, 1121, 1126, 1120, 1122, 1118, 1123, 1119, 1117};
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Text(this, "Choose the groups of buttons the toolbar shows:"), 0, wxALL, 10);
    auto* grid = new wxFlexGridSizer(3, 4, 10);
    for (int i = 0; i < 10; ++i) {
        const viewer::ToolbarHelpLine& line = viewer::kToolbarHelpLines[i];
        // Rows follow the help table, but the boxes are stored by flag number, which GetFlags and
        // SetFlags rely on. The ten lines must therefore name the flags 0 to 9 once each, or a
        // slot would stay without a check box. The control id goes by row instead.
        m_checks[line.flag] = new wxCheckBox(this, kIds[i], line.number);
        grid->Add(m_checks[line.flag], 0, wxALIGN_CENTRE_VERTICAL);
        // The group's buttons as the toolbar shows them.
        auto* pictures = new wxBoxSizer(wxHORIZONTAL);
        // A toolbar with just this group switched on is built, and its buttons are drawn; other
        // kinds of item are skipped. The pictures thus follow the toolbar when a group changes.
        viewer::ToolbarFlags only = viewer::ToolbarFlags::All(false);
        only[line.flag] = true;
        for (const viewer::ToolItem& item : viewer::BuildToolbarItems(only))
            if (item.kind == viewer::ToolKind::Button)
                pictures->Add(new wxStaticBitmap(this, wxID_ANY, ToolbarPicture(item.picture)), 0, wxRIGHT,
                              2);
        grid->Add(pictures, 0, wxALIGN_CENTRE_VERTICAL);
        grid->Add(Text(this, line.help), 0, wxALIGN_CENTRE_VERTICAL);
    }
    top->Add(grid, 0, wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, wxID_OK, "Save Settings");
    auto* original = new wxButton(this, kOriginalId, "Original Settings");
    auto* basic = new wxButton(this, kBasicId, "Basic Settings");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    for (wxButton* b : {save, original, basic, cancel})
        buttons->Add(b, 0, wxALL, 4);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
    SetSizerAndFit(top);
    // Needs the check boxes, so it cannot run before the loop above.
    SetFlags(flags);
    original->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetFlags(viewer::ToolbarFlags::All(true)); });
    basic->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetFlags(viewer::ToolbarFlags::Basic()); });
    CentreOnParent();
}

viewer::ToolbarFlags CToolbarHelpDlg::GetFlags() const {
    viewer::ToolbarFlags flags;
    for (int i = 0; i < 10; ++i)
        flags[i] = m_checks[i]->GetValue();
    return flags;
}

void CToolbarHelpDlg::SetFlags(const viewer::ToolbarFlags& flags) {
    for (int i = 0; i < 10; ++i)
        m_checks[i]->SetValue(flags[i]);
}

// Lays out the image's properties as read-only fields. Each field has its own id, by which
// FieldText finds it again.
CFileInfoDlg::CFileInfoDlg(wxWindow* parent, const viewer::ImageInformation& info)
    : wxDialog(parent, 269, "File Information", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    grid->AddGrowableCol(1);
    // Adds a label and its field as one grid row. The second column takes the spare width.
    auto row = [&](const char* label, int id, const wxString& value) {
        grid->Add(Text(this, label), 0, wxALIGN_CENTRE_VERTICAL);
        grid->Add(ReadOnly(this, id, value, 330), 1, wxEXPAND);
    };
    // The cast matches %llu whatever integer type comes in, which a variadic call requires. A
    // negative value would show as a huge number, and a fraction would be cut off.
    auto number = [](auto v) { return wxString::Format("%llu", static_cast<unsigned long long>(v)); };
    row("Format:", 1002, ToWx(info.format));
    row("Compression:", 1001, ToWx(info.compression));
    row("Width:", 1004, number(info.width));
    row("Height:", 1007, number(info.height));
    row("Unique Colors:", 1010, number(info.uniqueColours));
    row("Bits Per Pixel:", 1003, number(info.bitsPerPixel));
    row("Size OnDisk:", 1005, number(info.sizeOnDisk));
    row("Actual Size:", 1006, number(info.sizeInMemory));
    row("X Resolution(DPI):", 1009, number(info.xResolution));
    row("Y Resolution(DPI):", 1008, number(info.yResolution));
    top->Add(grid, 0, wxALL | wxEXPAND, 12);
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    page->Add(Text(this, "Page"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    page->Add(ReadOnly(this, 1012, number(info.page), 60), 0, wxRIGHT, 6);
    page->Add(Text(this, "of"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    page->Add(ReadOnly(this, 1013, number(info.pageCount), 60));
    top->Add(page, 0, wxLEFT | wxRIGHT, 12);
    top->Add(CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    CentreOnParent();
}

wxString CFileInfoDlg::FieldText(int id) const {
    // The cast yields null both for an unknown id and for a control that is not a text field, and
    // the result is then an empty string.
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return edit ? edit->GetValue() : wxString();
}

// Offers a page number or one of four patent sections. The radio index 0 to 4 is what GetChoice
// returns: 0 is the typed page, and entry i stands for section i - 1 in s.first.
CGoToPageDlg::CGoToPageDlg(wxWindow* parent, int page, const Sections& s)
    : wxDialog(parent, 294, "Go To", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    static constexpr const char* kLabels[5] = {"Go To Page", "Front Page", "Drawings", "Specifications",
                                               "Claims"};
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    for (int i = 0; i < 5; ++i) {
        // wxRB_GROUP on the first button starts the group and the next four join it, so one choice
        // excludes the others. The ids run from 1104 to 1108.
        m_radios[i] = new wxRadioButton(this, 1104 + i, kLabels[i], wxDefaultPosition, wxDefaultSize,
                                        i == 0 ? long{wxRB_GROUP} : 0L);
        grid->Add(m_radios[i], 0, wxALIGN_CENTRE_VERTICAL);
        if (i == 0) {
            // The start value is forced into the control's range: 0 becomes 1 and 12000 becomes
            // 9999. The limit is not the document's page count, so the caller has to compare
            // GetPage with that.
            m_page = new wxSpinCtrl(this, 1083, wxEmptyString, wxDefaultPosition, wxSize(110, -1),
                                    wxSP_ARROW_KEYS, 1, 9999, std::clamp(page, 1, 9999));
            // GTK's spin button is wider than wx reckons: give it room for its two buttons.
            m_page->SetMinSize(wxSize(m_page->GetSizeFromTextSize(GetTextExtent("9999").x).x, -1));
            grid->Add(m_page, 0, wxEXPAND);
        } else {
            // The section fields get ids 1114 to 1117. A first page of 0 means not known and
            // leaves the field blank.
            grid->Add(ReadOnly(this, 1113 + i,
                               s.first[i - 1] > 0 ? wxString::Format("%d", s.first[i - 1]) : "", 110));
        }
        m_radios[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdatePageEdit(); });
    }
    // The front page needs just a patent, while the other sections must also have been reported as
    // present. For other documents the typed page is the one choice left.
    m_radios[1]->Enable(s.uspto);
    m_radios[2]->Enable(s.uspto && s.drawings);
    m_radios[3]->Enable(s.uspto && s.specifications);
    m_radios[4]->Enable(s.uspto && s.claims);
    m_radios[0]->SetValue(true);
    top->Add(grid, 0, wxALL, 12);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    // SetValue sends no event, so the page field's state has to be set once by hand.
    UpdatePageEdit();
    CentreOnParent();
}

void CGoToPageDlg::UpdatePageEdit() {
    m_page->Enable(m_radios[0]->GetValue());
}

// Meaningful when GetChoice returns 0; for a section the disabled field still holds its old
// number.
int CGoToPageDlg::GetPage() const {
    return m_page->GetValue();
}

// Falls back to 0, the typed page, if no button is set.
int CGoToPageDlg::GetChoice() const {
    for (int i = 0; i < 5; ++i)
        if (m_radios[i]->GetValue())
            return i;
    return 0;
}

// Displays the count and its explanations. The result of ShowModal tells the caller whether the
// count is to be reset.
CHitCountDlg::CHitCountDlg(wxWindow* parent, int count)
    : wxDialog(parent, 296, "USPTO HitCount", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(Text(this, "USPTO HitCount:"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 8);
    // Only RESET changes the count: the dialog shows it.
    line->Add(ReadOnly(this, 1000, wxString::Format("%d", count), 110));
    top->Add(line, 0, wxALL, 12);
    top->Add(Text(this, ToWx(viewer::kHitCountWarning), 1128, 520), 0, wxLEFT | wxRIGHT, 12);
    top->Add(Text(this, ToWx(viewer::kHitCountExplanation), 1129, 520), 0, wxALL, 12);
    top->Add(Text(this, ToWx(viewer::kHitCountReset), 1130, 520), 0, wxLEFT | wxRIGHT, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    buttons->Add(ok, 0, wxALL, 4);
    auto* reset = new wxButton(this, kResetId, "RESET");
    buttons->Add(reset, 0, wxALL, 4);
    // Ends the dialog with its own code instead of changing the number here, so the reset is left
    // to the caller.
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kResetId); });
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(top);
    // The focus starts on OK, not in the count that cannot be edited.
    ok->SetDefault();
    ok->SetFocus();
    CentreOnParent();
}

CNewFeaturesDlg::CNewFeaturesDlg(wxWindow* parent)
    : wxDialog(parent, 281, "NEW in this Version..", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    // The three lines about the preferences and the two programs carry the pictures of their
    // toolbar buttons (Pref, Open Lentara, Open Brevant), so the user finds the buttons again.
    const struct {
        std::size_t line;
        int picture;
        const char* name;
    } pictures[] = {{5, 12, "USERPREF"}, {6, 4, "LENT"}, {7, 3, "BRV"}};
    constexpr int kPictureColumn = 32;
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (std::size_t i = 0; i < std::size(viewer::kNewFeatureLines); ++i) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const auto* picture = std::find_if(std::begin(pictures), std::end(pictures),
                                           [i](const auto& p) { return p.line == i; });
        if (picture != std::end(pictures)) {
            auto* bitmap = new wxStaticBitmap(this, wxID_ANY, ToolbarPicture(picture->picture));
            bitmap->SetName(picture->name);
            // A picture 24 wide plus the border of 32 - 24 = 8 fills the same 32 pixels as the
            // spacer in the other rows, so the texts line up.
            row->Add(bitmap, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, kPictureColumn - 24);
        } else {
            row->AddSpacer(kPictureColumn);
        }
        row->Add(Text(this, ToWx(viewer::kNewFeatureLines[i]), wxID_ANY, 560), 0, wxALIGN_CENTRE_VERTICAL);
        top->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    }
    top->Add(CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    CentreOnParent();
}

// Shows why a save stopped, from the general line down to the explanation. The five texts share
// one type, so swapped arguments would compile; ViewSaveSite::ShowReport passes them in this
// order.
CAbortInfoDlg::CAbortInfoDlg(wxWindow* parent, const wxString& page, const wxString& heading,
                             const wxString& shortLine, const wxString& reason, const wxString& explanation)
    : wxDialog(parent, 279, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Text(this, page, 1092), 0, wxLEFT | wxTOP, 10);
    auto* head = Text(this, heading, 1088);
    // Bold returns a new font, which has to be set back. This comes before the fit below, so the
    // wider heading is measured.
    head->SetFont(head->GetFont().Bold());
    top->Add(head, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 6);
    top->Add(Text(this, shortLine, 1087, 480), 0, wxLEFT | wxRIGHT, 12);
    top->Add(Text(this, reason, 1089, 480), 0, wxLEFT | wxRIGHT | wxTOP, 12);
    top->Add(Text(this, explanation, 1090, 480), 0, wxALL, 12);
    top->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}

// Holds just OK and Cancel. The sizer is set without fitting, which keeps the window at 320 by
// 200, and the stretch spacer pushes the buttons to the bottom edge.
CPalometPropPage::CPalometPropPage(wxWindow* parent)
    : wxDialog(parent, 100, "General", wxDefaultPosition, wxSize(320, 200), wxDEFAULT_DIALOG_STYLE) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddStretchSpacer();
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 12);
    SetSizer(top);
    CentreOnParent();
}
