#include "app/OfficeTabs.h"

#include "app/AppOfficeShell.h"
#include "cipoui/CipoPanel.h"
#include "depatisui/DepatisPanel.h"
#include "epoui/EpoPanel.h"
#include "shell/CBrevantApp.h"
#include "shellui/CMyPropertySheet.h"
#include "shellui/CPrefsDlg.h"
#include "shellui/OfficePages.h"
#include "usptoui/UsptoPanel.h"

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

void AddUspto(CMyPropertySheet& sheet) {
    wxWindow* page = CreateUsptoPage(sheet.GetPageParent(), Shell(), PreferencesOf(Office::Uspto));
    page->Bind(EVT_SHEET_PAGE_ACTIVE, [page](wxCommandEvent&) { ActivateUsptoPage(page); });
    sheet.AddPage(page, OfficeTabCaption(Office::Uspto));
}

} // namespace

void CreateOfficePages(CMyPropertySheet& sheet) {
    AddEpo(sheet);     // tab 0
    AddDepatis(sheet); // tab 1
    AddCipo(sheet);    // tab 2
    AddUspto(sheet);   // tab 3
}
