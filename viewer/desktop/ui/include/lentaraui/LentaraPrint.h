// The desktop viewer's printing commands: Print (57607, Ctrl+P) with its print dialog and the
// "Printing" box that can stop it, Print Options (32970, the Print Size Settings dialog) and
// Print Setup (57606: printer and paper kept for the program). The run itself is
// lentara::DesktopPrintRun; dialogs go through the host's RunModal so tests can answer them.
#pragma once

#include "lentara/DesktopPrint.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxButton;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;

// "Print": printer, number of copies, and All, Pages from-to or Selection.
class CLentaraPrintDlg : public wxDialog {
public:
    CLentaraPrintDlg(wxWindow* parent, int maxPage);

    // Chooses a range as its radio button does.
    void Choose(lentara::PrintRange range);
    // The chosen printer; empty when there is none.
    std::string Printer() const;
    int Copies() const;
    lentara::PrintRange Range() const { return m_range; }
    int From() const;
    int To() const;

    wxChoice* m_printer = nullptr;
    wxSpinCtrl* m_copies = nullptr;
    wxSpinCtrl* m_from = nullptr;
    wxSpinCtrl* m_to = nullptr;

private:
    void Update();
    lentara::PrintRange m_range = lentara::PrintRange::All;
    wxRadioButton* m_radio[3] = {};
    wxButton* m_ok = nullptr;
};

// "Printing": the document, the printer and the page being printed, and Cancel.
class CLentaraPrintingDlg : public wxDialog {
public:
    CLentaraPrintingDlg(wxWindow* parent, const wxString& document, const wxString& printer);
    void SetPage(int page);
    wxString PageText() const;
    void OnCancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }

private:
    wxStaticText* m_page = nullptr;
    bool m_cancelled = false;
};

namespace lentaraprint {

// What the commands ask of the view they are bound to.
class Host {
public:
    // The document printed.
    virtual lentara::ViewSession& PrintSession() = 0;
    virtual lentara::LentaraPreferences& PrintPrefs() = 0;
    // The parent of the print dialogs.
    virtual wxWindow* PrintParent() = 0;
    // Runs a modal dialog and returns its result.
    virtual int RunModal(wxDialog& dialog) = 0;
    // The session changed (a page printed, the run ended): the view shows it.
    virtual void ShowPrintState() = 0;

protected:
    ~Host() = default;
};

// Binds the three commands and their enabling to `view`; `host` (the view itself, in the program)
// lives as long as `view`.
void BindCommands(wxEvtHandler& view, Host& host);

// Print: the dialog, then every page of the chosen range, the view showing each as it prints.
// Returns the job id sent to the printer, 0 when nothing was sent. The run is dropped when `view`
// goes away while a page prints; `host` is not touched after that.
int OnFilePrint(wxEvtHandler& view, Host& host);
void OnPrintOptions(Host& host);
void OnPrintSetup(Host& host);

// True while a run is in progress.
bool Running();
// Called after every printed page with the "Printing" box (tests).
std::function<void(CLentaraPrintingDlg&, int page)>& PageHook();

} // namespace lentaraprint
