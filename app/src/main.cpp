// The brevant program.
#include "app/OfficeTabs.h"
#include "desktopwx/WxDesktop.h"
#include "shellui/BrevantProgram.h"

#include <wx/app.h>
#include <wx/image.h>

#include <cstdio>

namespace {

class BrevantWxApp : public wxApp {
public:
    bool OnInit() override {
        // Every message box and every wait in the program goes through the desktop layer.
        desktopwx::InstallWxDesktop("Brevant", desktop::WriteSystemLog);
        wxInitAllImageHandlers();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BrevantWxApp);

int main(int argc, char** argv) {
    if (!wxEntryStart(argc, argv)) {
        std::fputs("brevant: cannot open the display\n", stderr);
        return 1;
    }
    int rc = 1;
    if (wxTheApp->CallOnInit())
        rc = RunBrevant(CreateOfficePages);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
