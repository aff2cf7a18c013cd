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

// wx's own handler asks on a modal dialog whether to go on, which nobody answers in a test run.
void FailTestOnWxAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion \"" << condition.utf8_string() << "\" failed in " << function.utf8_string() << ": "
        << message.utf8_string();
}
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

namespace testsupport {

int RunWxTests(int argc, char** argv, const std::function<void()>& beforeToolkit,
               const std::function<void()>& afterToolkit) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (beforeToolkit)
        beforeToolkit();
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    wxSetAssertHandler(FailTestOnWxAssert);
    wxGetApp().CallOnInit();
    if (afterToolkit)
        afterToolkit();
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
