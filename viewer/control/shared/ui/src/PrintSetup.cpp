/*
 * Keeps one printer and paper choice for the whole process and turns it into page metrics for
 * printing. The dialog starts its two lists from that shared choice and writes it back when the
 * window's data is transferred; callers then ask for the chosen printer or its metrics, and the
 * name is looked up again on each call. A printer that has gone since it was picked therefore
 * gives way to the default one.
 */
#include "viewersharedui/PrintSetup.h"

#include "desktopwx/WxText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

struct Paper {
    const char* name;
    double width, height;
};
// Sizes are in inches, so A4 is converted from millimetres: 210 / 25.4 is about 8.27 and 297 /
// 25.4 about 11.69.
constexpr Paper kPapers[] = {{"Letter (8.5 x 11 in)", 8.5, 11},
                             {"Legal (8.5 x 14 in)", 8.5, 14},
                             {"A4 (210 x 297 mm)", 210 / 25.4, 297 / 25.4}};

} // namespace

PrinterChoice& ThePrinterChoice() {
    static PrinterChoice choice;
    return choice;
}

// Tries the stored choice, then the default printer, then the first one listed. The result is
// empty only when all three give nothing, and MetricsOf answers that with nullopt.
std::string ChosenPrinter() {
    const PrinterChoice& choice = ThePrinterChoice();
    if (!choice.printer.empty())
        if (std::optional<std::string> found = print::FindPrinter(choice.printer))
            return *found;
    std::string name = print::DefaultPrinterName();
    if (name.empty()) {
        std::vector<std::string> names = print::PrinterNames();
        if (!names.empty())
            name = names.front();
    }
    return name;
}

std::optional<viewer::PrinterMetrics> MetricsOf(const std::string& printer) {
    if (printer.empty())
        return std::nullopt;
    std::optional<print::PrinterMetrics> m = print::GetPrinterMetrics(printer);
    if (!m)
        return std::nullopt;
    // A chosen paper replaces only the sheet size; the margins and resolution stay those the
    // printer reported.
    if (ThePrinterChoice().paper)
        m->paper = *ThePrinterChoice().paper;
    return viewer::PrinterMetrics::ForSheet(m->paper.width, m->paper.height, m->left, m->top, m->right,
                                            m->bottom, m->dpiX, m->dpiY);
}

std::optional<viewer::PrinterMetrics> ChosenPrinterMetrics() {
    return MetricsOf(ChosenPrinter());
}

CPrintSetupDlg::CPrintSetupDlg(wxWindow* parent, const wxColour& background)
    : wxDialog(parent, wxID_ANY, "Print Setup") {
    SetBackgroundColour(background);
    auto* grid = new wxFlexGridSizer(2, 8, 10);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Printer:"), 0, wxALIGN_CENTRE_VERTICAL);
    m_printer = new wxChoice(this, wxID_ANY);
    const std::string current = ChosenPrinter();
    for (const std::string& name : print::PrinterNames()) {
        const int at = m_printer->Append(desktopwx::ToWx(name));
        if (name == current)
            m_printer->SetSelection(at);
    }
    grid->Add(m_printer, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Paper &Size:"), 0, wxALIGN_CENTRE_VERTICAL);
    m_paper = new wxChoice(this, wxID_ANY);
    m_paper->Append("The printer's own");
    m_paper->SetSelection(0);
    for (const Paper& p : kPapers) {
        const int at = m_paper->Append(p.name);
        const auto& chosen = ThePrinterChoice().paper;
        // Exact comparison of doubles works here because TransferDataFromWindow stores values
        // copied from this same table. A size from elsewhere leaves the first entry selected.
        if (chosen && chosen->width == p.width && chosen->height == p.height)
            m_paper->SetSelection(at);
    }
    grid->Add(m_paper, 1, wxEXPAND);
    grid->AddGrowableCol(1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL | wxEXPAND, 12);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    SetSizerAndFit(top);
    SetMinSize(wxSize(360, -1));
    Fit();
    CentreOnParent();
}

bool CPrintSetupDlg::TransferDataFromWindow() {
    PrinterChoice& choice = ThePrinterChoice();
    // With nothing selected, as when no printers are listed, the earlier printer name is kept.
    if (m_printer->GetSelection() != wxNOT_FOUND)
        choice.printer = desktopwx::FromWx(m_printer->GetStringSelection());
    const int paper = m_paper->GetSelection();
    // Entry 0 is the printer's own paper, so table rows sit one lower: selection 2 stores
    // kPapers[1], 8.5 by 14. Entry 0 or no selection clears the stored paper.
    if (paper >= 1 && paper <= static_cast<int>(std::size(kPapers)))
        choice.paper = print::PaperSize{kPapers[paper - 1].width, kPapers[paper - 1].height};
    else
        choice.paper.reset();
    return true;
}
