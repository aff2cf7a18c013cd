#include "shellui/BrevantProgram.h"

#include "shell/CBrevantApp.h"
#include "shellui/CBrevantDlg.h"

#include <wx/app.h>

#include <exception>

CBrevantDlg* CreateMainWindow(CBrevantApp& app, const OfficeTabsFactory& createTabs) {
    auto* dialog = new CBrevantDlg(createTabs);
    app.m_pMainDlg = dialog;
    wxTheApp->SetTopWindow(dialog);
    return dialog;
}

int RunBrevant(const OfficeTabsFactory& createTabs) {
    return theApp.Run([&createTabs](CBrevantApp& app) {
        // A main window that cannot be built ends the start-up like a missing preferences key.
        CBrevantDlg* dialog = nullptr;
        try {
            dialog = CreateMainWindow(app, createTabs);
        } catch (const std::exception&) {
            app.m_pMainDlg = nullptr;
            return CBrevantApp::kStartUpFailedExitCode;
        }
        dialog->ShowInFront();
        const int rc = wxTheApp->OnRun();
        // The window and its pages are gone before the components are released.
        wxTheApp->ProcessIdle();
        return rc;
    });
}
