// lentara [FILE]: the desktop viewer.
#include "desktopwx/WxDesktop.h"
#include "lentaraui/CVEKApp.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/image.h>

#include <memory>

namespace {

class LentaraApp : public wxApp {
public:
    bool OnInit() override {
        desktopwx::InstallWxDesktop("Lentara", desktop::WriteSystemLog);
        SetAppName("Lentara");
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.emplace_back(argv[i].utf8_string());
        m_app = std::make_unique<CVEKApp>();
        return m_app->InitInstance(args);
    }
    int OnExit() override {
        m_app.reset();
        // What the user copied stays on the clipboard after the program ends.
        wxTheClipboard->Flush();
        return wxApp::OnExit();
    }

private:
    std::unique_ptr<CVEKApp> m_app;
};

} // namespace

wxIMPLEMENT_APP(LentaraApp);
