// The desktop viewer's small dialogs: About, File Information and Go To Page, on the viewer's
// light blue.
#pragma once

#include "lentara/ViewSession.h"

#include <wx/dialog.h>

class wxSpinCtrl;
class wxTextCtrl;
class CLabelCtrl;

// COLORREF 0xFFF2E6 (0x00BBGGRR): RGB 230, 242, 255.
inline constexpr unsigned kLentaraDialogColour = 0xFFF2E6;
inline constexpr const char* kMakerWebSite = "https://www.palomet.example/";

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
    CLabelCtrl* m_link = nullptr;
};

class CFileInfoDlg : public wxDialog {
public:
    CFileInfoDlg(wxWindow* parent, const lentara::ViewSession::FileInformation& info);
    // The value shown beside a label ("Format:" ...); empty when there is no such label.
    wxString Value(const wxString& label) const;

private:
    std::vector<std::pair<wxString, wxTextCtrl*>> m_fields;
};

class CGoToPageDlg : public wxDialog {
public:
    CGoToPageDlg(wxWindow* parent, int current);
    int GetPage() const;
    wxSpinCtrl* m_page = nullptr;
};
