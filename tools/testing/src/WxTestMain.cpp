#include "testing/WxTestMain.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <cstdio>

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

namespace testsupport {

int RunWxTests(int argc, char** argv, const std::function<void()>& beforeToolkit) {
    testing::InitGoogleTest(&argc, argv);
    if (beforeToolkit)
        beforeToolkit();
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    wxGetApp().CallOnInit();
    int rc = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        rc = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

} // namespace testsupport
