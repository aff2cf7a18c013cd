// sorvia-host [ADDRESS|FILE]: shows one document in the viewer control, as a browser would.
#include "SorviaHost.h"

#include "desktopwx/WxDesktop.h"
#include "desktopwx/WxText.h"

#include <wx/app.h>
#include <wx/image.h>

namespace {
// Set to 1 by OnInit when the control cannot be created; main then returns it in place of whatever
// wxEntry gives.
int g_exitCode = 0;
}

class SorviaHostApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        desktopwx::InstallWxDesktop("Sorvia", desktop::WriteSystemLog);
        auto* frame = new HostFrame;
        const std::string address = argc > 1 ? desktopwx::FromWx(argv[1]) : std::string();
        if (!frame->CreateControl(address)) {
            // A wx window is released through Destroy, not delete; returning false afterwards
            // keeps the event loop from starting.
            frame->Destroy();
            g_exitCode = 1;
            return false;
        }
        frame->Open(address);
        frame->Show();
        return true;
    }
};

// Registers the application class that wxEntry creates, leaving main to be defined below.
wxIMPLEMENT_APP_NO_MAIN(SorviaHostApp);

int main(int argc, char** argv) {
    wxDISABLE_DEBUG_SUPPORT();
    const int result = wxEntry(argc, argv);
    return g_exitCode != 0 ? g_exitCode : result;
}
