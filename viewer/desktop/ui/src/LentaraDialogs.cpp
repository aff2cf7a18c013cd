/*
 * Builds three small dialogs: the about box, a read-only list of facts about the open file, and
 * the prompt for a page number. The constructors share one pattern: paint the background, stack
 * the controls in a vertical sizer, add the standard buttons, then fit and centre. The file dialog
 * also remembers its text fields by label so that their contents can be read back, and the page
 * prompt is read through its getter while the dialog object still exists.
 */
#include "lentaraui/LentaraDialogs.h"

#include "desktopwx/WxText.h"
#include "viewersharedui/CLabelCtrl.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using desktopwx::ToWx;

namespace {

void Paint(wxDialog& dialog) {
    dialog.SetBackgroundColour(FromColorRef(kLentaraDialogColour));
}

// The cast is needed because std::uint64_t is unsigned long on 64-bit Linux, while %llu wants
// unsigned long long and wxString::Format checks the argument type.
wxString Number(std::uint64_t value) {
    return wxString::Format("%llu", static_cast<unsigned long long>(value));
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, 100, "About Lentara") {
    Paint(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 12);
    for (auto [label, value] :
         {std::pair{"Bundle:", "Sorvia 2009"}, {"Product:", "Lentara"}, {"Version:", "8.0"}}) {
        grid->Add(new wxStaticText(this, wxID_ANY, label));
        grid->Add(new wxStaticText(this, wxID_ANY, value));
    }
    top->Add(grid, 0, wxALL, 12);
    m_link = new CLabelCtrl(this, 1047, kMakerWebSite);
    // COLORREF keeps red in the low byte, so 0xFF0000 is blue here.
    m_link->SetLink(true).SetLinkCursor(wxCursor(wxCURSOR_HAND)).SetTextColor(FromColorRef(0xFF0000));
    m_link->SetBkColor(FromColorRef(kLentaraDialogColour));
    top->Add(m_link, 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
    top->Add(CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 12);
    // Comes after the last control is added: the dialog's size is worked out from what the sizer
    // holds at this moment.
    SetSizerAndFit(top);
    CentreOnParent();
}

CFileInfoDlg::CFileInfoDlg(wxWindow* parent, const lentara::ViewSession::FileInformation& info)
    : wxDialog(parent, 269, "File Information") {
    Paint(*this);
    const viewer::ImageInformation& image = info.image;
    // The order here is the order on screen, and each label doubles as the key that Value looks
    // up, colon included.
    const std::pair<wxString, wxString> rows[] = {
        {"FileName:", ToWx(info.fileName)},
        {"Format:", ToWx(image.format)},
        {"Compression:", ToWx(image.compression)},
        {"Width:", Number(static_cast<std::uint64_t>(image.width))},
        {"Height:", Number(static_cast<std::uint64_t>(image.height))},
        {"Bits Per Pixel:", Number(static_cast<std::uint64_t>(image.bitsPerPixel))},
        {"Size OnDisk:", Number(image.sizeOnDisk)},
        {"Actual Size:", Number(image.sizeInMemory)},
        {"X Resolution(DPI):", Number(static_cast<std::uint64_t>(image.xResolution))},
        {"Y Resolution(DPI):", Number(static_cast<std::uint64_t>(image.yResolution))},
        {"Unique Colors:", Number(image.uniqueColours)},
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 12);
    grid->AddGrowableCol(1);
    for (const auto& [label, value] : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        // A read-only text control, unlike a static text, lets the user select and copy the value.
        auto* field =
            new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
        grid->Add(field, 1, wxEXPAND);
        // The stored pointer does not own the control. The dialog deletes it as its child window,
        // so the list is good for as long as the dialog lives.
        m_fields.emplace_back(label, field);
    }
    top->Add(grid, 1, wxALL | wxEXPAND, 12);
    auto* position = new wxBoxSizer(wxHORIZONTAL);
    auto* slide = new wxTextCtrl(this, wxID_ANY, Number(static_cast<std::uint64_t>(info.position)),
                                 wxDefaultPosition, wxSize(60, -1), wxTE_READONLY);
    auto* of = new wxTextCtrl(this, wxID_ANY, Number(static_cast<std::uint64_t>(info.positionOf)),
                              wxDefaultPosition, wxSize(60, -1), wxTE_READONLY);
    position->Add(new wxStaticText(this, wxID_ANY, "Slide"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    position->Add(slide, 0, wxRIGHT, 6);
    position->Add(new wxStaticText(this, wxID_ANY, "of"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    position->Add(of);
    // These two keys carry no colon, unlike the rows above: Value("Slide") but Value("Width:").
    m_fields.emplace_back("Slide", slide);
    m_fields.emplace_back("of", of);
    top->Add(position, 0, wxLEFT | wxRIGHT, 12);
    top->Add(CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    CentreOnParent();
}

// Finds the first field whose label matches exactly. An unknown label gives an empty string, which
// a caller can't tell from a field that is empty.
wxString CFileInfoDlg::Value(const wxString& label) const {
    for (const auto& [name, field] : m_fields)
        if (name == label)
            return field->GetValue();
    return wxString();
}

// A current page below 1, say 0, starts the field at 1 to stay in its range. The upper end is a
// fixed 1000000 and not the document's page count, so GetPage can return a page past the last one.
CGoToPageDlg::CGoToPageDlg(wxWindow* parent, int current) : wxDialog(parent, 294, wxString()) {
    Paint(*this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Go To Page"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    // Pages count from 1; the field takes nothing lower.
    m_page = new wxSpinCtrl(this, 1110, wxString(), wxDefaultPosition, wxSize(120, -1), wxSP_ARROW_KEYS, 1,
                            1000000, current < 1 ? 1 : current);
    row->Add(m_page);
    top->Add(row, 0, wxALL, 12);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    CentreOnParent();
}

int CGoToPageDlg::GetPage() const {
    return m_page->GetValue();
}
