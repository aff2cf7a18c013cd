#include "app/OfficeTabs.h"

#include "app/AppOfficeShell.h"
#include "cipoui/CipoPanel.h"
#include "depatisui/DepatisPanel.h"
#include "epoui/EpoPanel.h"
#include "shell/CBrevantApp.h"
#include "shellui/CMyPropertySheet.h"
#include "shellui/CPrefsDlg.h"
#include "shellui/OfficePages.h"

namespace {

// The one shell every office page talks to.
AppOfficeShell& Shell() {
    static AppOfficeShell shell;
    return shell;
}

// The office's Preferences dialog, run for its page.
auto PreferencesOf(Office office) {
    return [office](wxWindow* parent, bool& changed) {
        return RunOfficePreferences(office, parent, theApp, static_cast<int>(office), &changed);
    };
}

void AddEpo(CMyPropertySheet& sheet) {
    wxWindow* page = CreateEpoPage(sheet.GetPageParent(), Shell(), PreferencesOf(Office::Epo));
    page->Bind(EVT_SHEET_PAGE_ACTIVE, [page](wxCommandEvent&) { ActivateEpoPage(page); });
    sheet.AddPage(page, OfficeTabCaption(Office::Epo));
}

void AddDepatis(CMyPropertySheet& sheet) {
    wxWindow* page = CreateDepatisPage(sheet.GetPageParent(), Shell(), PreferencesOf(Office::Depatis));
    page->Bind(EVT_SHEET_PAGE_ACTIVE, [page](wxCommandEvent&) { ActivateDepatisPage(page); });
    sheet.AddPage(page, OfficeTabCaption(Office::Depatis));
}

void AddCipo(CMyPropertySheet& sheet) {
    wxWindow* page = CreateCipoPage(sheet.GetPageParent(), Shell(), PreferencesOf(Office::Cipo));
    page->Bind(EVT_SHEET_PAGE_ACTIVE, [page](wxCommandEvent&) { ActivateCipoPage(page); });
    sheet.AddPage(page, OfficeTabCaption(Office::Cipo));
}

// An office whose page is not built yet shows its placeholder. To add an office: create its
// panel over the shell here, bind EVT_SHEET_PAGE_ACTIVE to its page's OnSetActive, and add it
// under OfficeTabCaption(office).
void AddPlaceholder(CMyPropertySheet& sheet, Office office) {
    sheet.AddPage(CreateOfficePlaceholderPage(sheet.GetPageParent(), office), OfficeTabCaption(office));
}

} // namespace

void CreateOfficePages(CMyPropertySheet& sheet) {
    AddEpo(sheet);                        // tab 0
    AddDepatis(sheet);                    // tab 1
    AddCipo(sheet);                       // tab 2
    AddPlaceholder(sheet, Office::Uspto); // tab 3: USPTO
}
