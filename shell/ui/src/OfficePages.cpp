#include "shellui/OfficePages.h"

#include "shell/CBrevantApp.h"
#include "shell/MainWindow.h"
#include "shellui/CMyPropertySheet.h"
#include "shellui/CPrefsDlg.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

struct OfficeTab {
    Office office;
    const char* caption;    // the tab's caption
    const char* officeWord; // the office in the window caption
    wxColour colour;
};

// The tab caption of the USPTO page carries trailing blanks that widen its tab.
const OfficeTab kTabs[] = {
    {Office::Epo, "ESP@CENET", "ESP@CENET", {255, 204, 204}},
    {Office::Depatis, "DEPATIS", "DEPATIS", {146, 204, 204}},
    {Office::Cipo, "CIPO", "CIPO", {193, 224, 255}},
    {Office::Uspto, "USPTO                         ", "USPTO", {157, 255, 255}},
};

// A page that shows its office, takes the front as every office page does (current office,
// caption) and offers the office's Preferences; its search and download are not built yet.
class OfficePlaceholderPage : public wxPanel {
public:
    OfficePlaceholderPage(wxWindow* parent, const OfficeTab& tab) : wxPanel(parent), m_tab(tab) {
        SetBackgroundColour(tab.colour);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* title = new wxStaticText(this, wxID_ANY, tab.officeWord);
        title->SetFont(title->GetFont().Bold().Scaled(1.6f));
        sizer->Add(title, 0, wxALL, 16);
        sizer->Add(
            new wxStaticText(this, wxID_ANY, "Searching this office is not available in this version."), 0,
            wxLEFT | wxRIGHT, 16);
        auto* prefs = new wxButton(this, wxID_ANY, "Preferences");
        sizer->Add(prefs, 0, wxALL, 16);
        sizer->AddStretchSpacer();
        SetSizer(sizer);
        SetMinSize(wxSize(760, 480));

        prefs->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            RunOfficePreferences(m_tab.office, this, theApp, static_cast<int>(m_tab.office));
        });
        Bind(EVT_SHEET_PAGE_ACTIVE, [this](wxCommandEvent&) {
            if (MainWindow* main = theApp.m_pMainDlg) {
                main->SetCurrentOffice(static_cast<int>(m_tab.office));
                main->SetCaption(std::string("Brevant----") + m_tab.officeWord);
            }
        });
    }

private:
    OfficeTab m_tab;
};

} // namespace

const char* OfficeTabCaption(Office office) {
    for (const OfficeTab& tab : kTabs) {
        if (tab.office == office)
            return tab.caption;
    }
    return "";
}

wxWindow* CreateOfficePlaceholderPage(wxWindow* parent, Office office) {
    for (const OfficeTab& tab : kTabs) {
        if (tab.office == office)
            return new OfficePlaceholderPage(parent, tab);
    }
    return nullptr;
}

void CreatePlaceholderOfficePages(CMyPropertySheet& sheet) {
    for (const OfficeTab& tab : kTabs)
        sheet.AddPage(new OfficePlaceholderPage(sheet.GetPageParent(), tab), tab.caption);
}
