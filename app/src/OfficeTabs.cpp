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

// Adds the office's page as the next tab; `activate` runs each time the tab comes to the front.
template <class CreatePage, class ActivatePage>
void AddOffice(CMyPropertySheet& sheet, Office office, CreatePage create, ActivatePage activate) {
    wxWindow* page = create(sheet.GetPageParent(), Shell(), PreferencesOf(office));
    page->Bind(EVT_SHEET_PAGE_ACTIVE, [page, activate](wxCommandEvent&) { activate(page); });
    sheet.AddPage(page, OfficeTabCaption(office));
}

} // namespace

void CreateOfficePages(CMyPropertySheet& sheet) {
    AddOffice(sheet, Office::Epo, CreateEpoPage, ActivateEpoPage);             // tab 0
    AddOffice(sheet, Office::Depatis, CreateDepatisPage, ActivateDepatisPage); // tab 1
    AddOffice(sheet, Office::Cipo, CreateCipoPage, ActivateCipoPage);          // tab 2
    AddOffice(sheet, Office::Uspto, CreateUsptoPage, ActivateUsptoPage);       // tab 3
}
