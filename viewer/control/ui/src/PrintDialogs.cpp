/*
 * Builds two dialogs: one asks for the printer, the copies and the print range, the other shows
 * how a print run is getting on. In the first, clicks on the range radios and section buttons go
 * to Choose, which records them in m_range and m_section, brings the buttons into line and has
 * Update enable or grey the controls that depend on them. The getters read the answer from m_range
 * and from the live controls, so the dialog must still exist when they are called. The second is
 * driven from outside through its setters, and a cancel there just raises a flag.
 */
#include "viewercontrolui/PrintDialogs.h"

#include "desktopwx/WxText.h"
#include "print/Printing.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewersharedui/CBitmapProgressCtrl.h"
#include "viewersharedui/PrintSetup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

using desktopwx::ToWx;

namespace {

// Both texts describe the setting as it stands, one for on and one for off, so the choice between
// them has to follow options.printSave.
constexpr const char* kPrintSaveOn =
    "Save and Print Patents at the same time. \nUNCHECK this option from User "
    "Preferences->Print Options, if you just want to Print without Saving.";
constexpr const char* kPrintSaveOff =
    "Save and Print Patents at the same time. \nCHECK this option from User "
    "Preferences->Print Options, if you  want to Print AND Save.";
constexpr const char* kPrintDirectText =
    "Print Patent directly bypassing this Dialog Box. \nCHECK this option "
    "from User Preferences->Print Options, if you want  to Print Direct. ";

} // namespace

// Update looks controls up by id and uses m_from, m_to and m_print without null checks, so the
// constructor calls it last, when every one of them has been built.
CVEKCustomPrintDlg::CVEKCustomPrintDlg(wxWindow* parent, const Options& options)
    : wxDialog(parent, 130, "Print"), m_options(options) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* printerBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Printer");
    printerBox->Add(new wxStaticText(printerBox->GetStaticBox(), wxID_ANY, "&Name:"), 0,
                    wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    m_printer = new wxChoice(printerBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(260, -1));
    const std::string chosen = ChosenPrinter();
    // The chosen printer is preselected by exact name. If it is not in the list, this loop selects
    // nothing, and Printer() returns an empty string for as long as no entry is selected.
    for (const std::string& name : print::PrinterNames()) {
        const int at = m_printer->Append(ToWx(name));
        if (name == chosen)
            m_printer->SetSelection(at);
    }
    printerBox->Add(m_printer, 1, wxRIGHT, 12);
    printerBox->Add(new wxStaticText(printerBox->GetStaticBox(), wxID_ANY, "Number of &copies:"), 0,
                    wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    m_copies = new wxSpinCtrl(printerBox->GetStaticBox(), wxID_ANY, "1", wxDefaultPosition, wxSize(110, -1),
                              wxSP_ARROW_KEYS, 1, 999, 1);
    printerBox->Add(m_copies, 0);
    top->Add(printerBox, 0, wxALL | wxEXPAND, 8);

    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, "Print range");
    // The range controls are children of the static box, not of the dialog. FindWindow searches
    // descendants too, so Choose and Update still reach them by id.
    wxWindow* rb = range->GetStaticBox();
    // wxRB_GROUP starts the group here; the three radios created later without the flag join it,
    // so choosing one clears the others.
    auto* all = new wxRadioButton(rb, kAllId, "&All", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    range->Add(all, 0, wxALL, 3);
    auto* pagesRow = new wxBoxSizer(wxHORIZONTAL);
    pagesRow->Add(new wxRadioButton(rb, kPagesId, "Pa&ges"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 8);
    pagesRow->Add(new wxStaticText(rb, wxID_ANY, "&from:"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
    // Keeps the spin range valid when the page count is unknown or zero: 0 gives 1 to 1, while 12
    // gives 1 to 12.
    const int maxPage = std::max(1, options.maxPage);
    m_from =
        new wxSpinCtrl(rb, 1152, "1", wxDefaultPosition, wxSize(110, -1), wxSP_ARROW_KEYS, 1, maxPage, 1);
    pagesRow->Add(m_from, 0, wxRIGHT, 8);
    pagesRow->Add(new wxStaticText(rb, wxID_ANY, "&to:"), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
    // To starts at the last page and From at 1, so the untouched pair covers the whole document.
    m_to = new wxSpinCtrl(rb, 1153, std::to_string(maxPage), wxDefaultPosition, wxSize(110, -1),
                          wxSP_ARROW_KEYS, 1, maxPage, maxPage);
    pagesRow->Add(m_to, 0);
    range->Add(pagesRow, 0, wxALL, 3);
    range->Add(new wxRadioButton(rb, kCurrentPageId, "&Current Page"), 0, wxALL, 3);
    range->Add(new wxRadioButton(rb, kSectionsId, "&Print Patent Sections"), 0, wxALL, 3);
    auto* sections = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> sectionButtons[] = {{kFrontPageId, "Front Page"},
                                                          {kDrawingsId, "Drawings"},
                                                          {kSpecificationsId, "Specifications"},
                                                          {kClaimsId, "Claims"}};
    // Toggle buttons, not radios: a radio group always shows one member chosen, and the sections
    // must show none until the user picks one.
    for (auto [id, text] : sectionButtons)
        sections->Add(new wxToggleButton(rb, id, text), 0, wxRIGHT, 6);
    range->Add(sections, 0, wxLEFT | wxBOTTOM, 24);
    top->Add(range, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);

    auto* modes = new wxFlexGridSizer(2, 4, 8);
    // These boxes only show preferences and are disabled for that reason. The text is a separate
    // control, so it is not greyed along with its box.
    auto addMode = [&](int id, bool on, const char* text) {
        auto* check = new wxCheckBox(this, id, "");
        check->SetValue(on);
        check->Disable();
        modes->Add(check, 0, wxALIGN_CENTRE_VERTICAL);
        modes->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTRE_VERTICAL);
    };
    addMode(kPrintSaveId, options.printSave, options.printSave ? kPrintSaveOn : kPrintSaveOff);
    addMode(kPrintSaveOpenId, options.printSaveOpen, "Open the Patent after Printing and Saving.");
    addMode(kPrintDirectId, options.printDirect, kPrintDirectText);
    top->Add(modes, 0, wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_print = new wxButton(this, wxID_OK, "PRINT");
    buttons->Add(m_print, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    m_print->SetDefault();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();

    // Command events travel up from the buttons to the dialog, so one handler per id bound here is
    // enough. The id is captured by value because the loop variable is gone when the click comes.
    for (int id : {kAllId, kPagesId, kCurrentPageId, kSectionsId})
        Bind(
            wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { Choose(id); }, id);
    // A click on the chosen section keeps it chosen: Choose presses it again.
    for (int id : {kFrontPageId, kDrawingsId, kSpecificationsId, kClaimsId})
        Bind(
            wxEVT_TOGGLEBUTTON, [this, id](wxCommandEvent&) { Choose(id); }, id);
    // Setting a radio from code raises no event, so Choose does not run here and Update has to be
    // called directly.
    all->SetValue(true);
    Update();
}

// Takes a range id or a section id. A section id changes m_section and leaves m_range alone, which
// fits because Update enables the section buttons only while the sections range is chosen.
void CVEKCustomPrintDlg::Choose(int id) {
    switch (id) {
    case kAllId:
    case kPagesId:
    case kCurrentPageId:
    case kSectionsId:
        m_range = id;
        // Leaving the sections range forgets the section. Coming back later starts with none
        // pressed and PRINT disabled until one is picked.
        if (id != kSectionsId)
            m_section = -1;
        break;
    case kFrontPageId:
        m_section = 0;
        break;
    case kDrawingsId:
        m_section = 1;
        break;
    case kSpecificationsId:
        m_section = 2;
        break;
    case kClaimsId:
        m_section = 3;
        break;
    default:
        break;
    }
    // The cast yields null for the section toggle buttons, so this step applies to the range
    // radios alone.
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id)))
        radio->SetValue(true);
    // The numbers must match those set in the switch above. With m_section at 2 just
    // Specifications is pressed; with -1 nothing matches and all four are released.
    const std::pair<int, int> sectionIds[] = {
        {kFrontPageId, 0}, {kDrawingsId, 1}, {kSpecificationsId, 2}, {kClaimsId, 3}};
    for (auto [sectionId, section] : sectionIds)
        static_cast<wxToggleButton*>(FindWindow(sectionId))->SetValue(section == m_section);
    Update();
}

// The sections range alone is not enough to print. With kSectionsId and m_section at -1 this is
// false, with 0 it is true, and the other ranges do not look at m_section.
bool CVEKCustomPrintDlg::PrintEnabled() const {
    return m_range != kSectionsId || m_section >= 0;
}

// Derives the enabled state from m_range, m_section and m_options without changing them, so it can
// be repeated freely after each change.
void CVEKCustomPrintDlg::Update() {
    const bool sections = m_range == kSectionsId;
    FindWindow(kSectionsId)->Enable(m_options.sectionsOffered);
    FindWindow(kPagesId)->Enable(m_options.pageNumbers);
    FindWindow(kCurrentPageId)->Enable(m_options.pageNumbers);
    // Front Page depends on the range alone, whereas the other three also need their own option.
    // If m_options.claims is false, Claims stays grey even while sections are being chosen.
    FindWindow(kFrontPageId)->Enable(sections);
    FindWindow(kDrawingsId)->Enable(sections && m_options.drawings);
    FindWindow(kSpecificationsId)->Enable(sections && m_options.specifications);
    FindWindow(kClaimsId)->Enable(sections && m_options.claims);
    m_from->Enable(m_range == kPagesId);
    m_to->Enable(m_range == kPagesId);
    m_print->Enable(PrintEnabled());
}

// An empty string means that no printer is selected, so the caller has to handle that case.
std::string CVEKCustomPrintDlg::Printer() const {
    return m_printer->GetSelection() == wxNOT_FOUND ? std::string()
                                                    : desktopwx::FromWx(m_printer->GetStringSelection());
}

int CVEKCustomPrintDlg::Copies() const {
    return m_copies->GetValue();
}

// Translates the radio's control id into the caller's enum. kAllId has no case of its own and
// falls to the default.
viewer::PrintRange CVEKCustomPrintDlg::Range() const {
    switch (m_range) {
    case kPagesId:
        return viewer::PrintRange::Pages;
    case kCurrentPageId:
        return viewer::PrintRange::CurrentPage;
    case kSectionsId:
        return viewer::PrintRange::Sections;
    default:
        return viewer::PrintRange::All;
    }
}

// The spin control keeps its number while disabled, so From and To return values for the other
// ranges as well. They mean something only when Range() is Pages.
int CVEKCustomPrintDlg::From() const {
    return m_from->GetValue();
}

int CVEKCustomPrintDlg::To() const {
    return m_to->GetValue();
}

// The caption style leaves out a close box. Neither cancel route closes the window, so the code
// that opened it must also take it down.
CPrintProgressDlg::CPrintProgressDlg(wxWindow* parent, const wxString& title, const std::string& modeLine,
                                     const std::string& printer)
    : wxDialog(parent, 266, title, wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    PaintControlDialog(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, "Printing Process...");
    heading->SetFont(heading->GetFont().Bold());
    top->Add(heading, 0, wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, ToWx(modeLine)), 0, wxLEFT | wxRIGHT, 10);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "Now Printing:"));
    // The fixed width leaves room for text that arrives later, since the setters change labels
    // without laying the dialog out again.
    m_page = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(260, -1));
    grid->Add(m_page);
    grid->Add(new wxStaticText(this, wxID_ANY, "on"));
    grid->Add(new wxStaticText(this, wxID_ANY, ToWx(printer)));
    top->Add(grid, 0, wxALL, 10);
    auto* totals = new wxBoxSizer(wxHORIZONTAL);
    m_total = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(200, -1));
    m_percent = new wxStaticText(this, wxID_ANY, "0%", wxDefaultPosition, wxSize(60, -1), wxALIGN_RIGHT);
    totals->Add(m_total, 1);
    totals->Add(m_percent, 0);
    top->Add(totals, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    m_progress = new CBitmapProgressCtrl(this, 1089, wxDefaultPosition, wxSize(340, 22));
    const wxBitmap tile = PrintProgressTile();
    m_progress->SetBitmap(&tile);
    top->Add(m_progress, 0, wxALL | wxEXPAND, 10);
    auto* note = new wxStaticText(this, wxID_ANY,
                                  wxString(viewer::kPrintCancelNote) +
                                      " Leaving this page with the browser's Back button also stops it.");
    // Wrapped to the width of the progress bar, and before the sizer is fitted; otherwise the
    // unbroken sentence would set the dialog's width.
    note->Wrap(340);
    top->Add(note, 0, wxLEFT | wxRIGHT, 10);
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    top->Add(cancel, 0, wxALIGN_CENTRE | wxALL, 10);
    SetSizerAndFit(top);
    Centre();
    // Neither handler calls Skip, so wxDialog's own handling, which would end or hide the dialog,
    // does not run. Escape arrives here too, as a press of the wxID_CANCEL button.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

// Stops nothing by itself: the print run has to look at the flag between steps. Nothing in this
// class's methods here clears it again, and repeated presses make no difference.
void CPrintProgressDlg::OnCancel() {
    m_bCancelled = true;
}
// The range, step and position go straight to the bar. The percentage is a separate text, so
// moving the bar does not change it and the driver must set both.
void CPrintProgressDlg::SetRange(int lower, int upper) {
    m_progress->SetRange(lower, upper);
}
void CPrintProgressDlg::SetStep(int step) {
    m_progress->SetStep(step);
}
void CPrintProgressDlg::SetPos(int pos) {
    m_progress->SetPos(pos);
}
void CPrintProgressDlg::SetPageLine(const std::string& text) {
    m_page->SetLabel(ToWx(text));
}
void CPrintProgressDlg::SetTotalLine(const std::string& text) {
    m_total->SetLabel(ToWx(text));
}
void CPrintProgressDlg::SetPercent(const std::string& text) {
    m_percent->SetLabel(ToWx(text));
}
// The getters read the labels themselves, so there is no second copy of the text to keep in step.
wxString CPrintProgressDlg::PageLine() const {
    return m_page->GetLabel();
}
wxString CPrintProgressDlg::TotalLine() const {
    return m_total->GetLabel();
}
wxString CPrintProgressDlg::Percent() const {
    return m_percent->GetLabel();
}
