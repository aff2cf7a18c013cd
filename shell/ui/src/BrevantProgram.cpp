#include "shellui/BrevantProgram.h"

#include "shell/CBrevantApp.h"
#include "shellui/CBrevantDlg.h"

#include <wx/app.h>

CBrevantDlg* CreateMainWindow(CBrevantApp& app) {
    auto* dialog = new CBrevantDlg;
    app.m_pMainDlg = dialog;
    wxTheApp->SetTopWindow(dialog);
    return dialog;
}

int RunBrevant() {
    return theApp.Run([](CBrevantApp& app) {
        CBrevantDlg* dialog = CreateMainWindow(app);
        dialog->ShowInFront();
        const int rc = wxTheApp->OnRun();
        // The window and its pages are gone before the components are released.
        wxTheApp->ProcessIdle();
        return rc;
    });
}
