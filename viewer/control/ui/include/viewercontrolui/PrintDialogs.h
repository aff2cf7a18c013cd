// The control's print dialog (130) with its section choices, and the progress dialog (266) shown
// while a run prints.
#pragma once

#include "viewercontrol/PrintRun.h"

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class CBitmapProgressCtrl;

class CVEKCustomPrintDlg : public wxDialog {
public:
    enum : int {
        kAllId = 1056,
        kPagesId = 1058,
        kCurrentPageId = 1059,
        kSectionsId = 1057,
        kFrontPageId = 1104,
        kDrawingsId = 1105,
        kSpecificationsId = 1106,
        kClaimsId = 1108,
        kPrintSaveId = 1107,
        kPrintSaveOpenId = 1112,
        kPrintDirectId = 1110,
    };
    struct Options {
        bool sectionsOffered = false; // a USPTO page outside PAIR mode
        bool pageNumbers = true;      // Pages and Current Page offered
        bool drawings = true, specifications = true, claims = true;
        int maxPage = 1, currentPage = 1;
        bool printSave = false, printSaveOpen = false, printDirect = false;
    };
    CVEKCustomPrintDlg(wxWindow* parent, const Options& options);

    std::string Printer() const;
    int Copies() const;
    viewer::PrintRange Range() const;
    int From() const;
    int To() const;
    // 0 Front Page, 1 Drawings, 2 Specifications, 3 Claims; -1 none.
    int Section() const { return m_section; }

    // Choices as the buttons make them (also for tests).
    void Choose(int id);
    bool PrintEnabled() const;
    wxWindow* Control(int id) const { return FindWindow(id); }

private:
    void Update();

    Options m_options;
    int m_range = kAllId;
    int m_section = -1;
    wxChoice* m_printer = nullptr;
    wxSpinCtrl* m_copies = nullptr;
    wxSpinCtrl* m_from = nullptr;
    wxSpinCtrl* m_to = nullptr;
    wxButton* m_print = nullptr;
};

class CPrintProgressDlg : public wxDialog {
public:
    CPrintProgressDlg(wxWindow* parent, const wxString& title, const std::string& modeLine,
                      const std::string& printer);
    void SetRange(int lower, int upper);
    void SetStep(int step);
    void SetPos(int pos);
    void SetPageLine(const std::string& text);
    void SetTotalLine(const std::string& text);
    void SetPercent(const std::string& text);
    bool Cancelled() const { return m_bCancelled; }
    // What Cancel does: the run stops before its next page.
    void OnCancel();
    CBitmapProgressCtrl* Progress() const { return m_progress; }
    wxString PageLine() const;
    wxString TotalLine() const;
    wxString Percent() const;

private:
    bool m_bCancelled = false;
    wxStaticText* m_page = nullptr;
    wxStaticText* m_total = nullptr;
    wxStaticText* m_percent = nullptr;
    CBitmapProgressCtrl* m_progress = nullptr;
};
