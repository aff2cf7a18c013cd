// The printer and paper a viewer prints on, kept for the module (Print Setup), and the dialog
// that chooses them.
#pragma once

#include "print/Printing.h"
#include "viewershared/PrintLayout.h"

#include <wx/dialog.h>

#include <optional>
#include <string>

class wxChoice;

struct PrinterChoice {
    std::string printer;                   // empty: the default printer
    std::optional<print::PaperSize> paper; // empty: the printer's own
};
PrinterChoice& ThePrinterChoice();

// The printer to use: the chosen one while it exists, else the default printer, else the first
// printer; empty when there is none.
std::string ChosenPrinter();
// Its sheet in printer dots (portrait); nothing without a printer.
std::optional<viewer::PrinterMetrics> ChosenPrinterMetrics();
// The named printer's sheet with the chosen paper; nothing when it does not exist.
std::optional<viewer::PrinterMetrics> MetricsOf(const std::string& printer);

// Print Setup: printer and paper.
class CPrintSetupDlg : public wxDialog {
public:
    CPrintSetupDlg(wxWindow* parent, const wxColour& background);
    // Keeps the choice for the module.
    bool TransferDataFromWindow() override;

private:
    wxChoice* m_printer;
    wxChoice* m_paper;
};
