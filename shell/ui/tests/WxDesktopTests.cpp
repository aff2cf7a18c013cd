#include "GuiTest.h"

#include "desktopwx/WxDesktop.h"

#include <wx/app.h>

using WxDesktop = GuiTest;

TEST_F(WxDesktop, APumpCalledFromAnEventItPumpsReturnsAtOnce) {
    desktopwx::WxEventPump pump;
    int outer = 0;
    int inner = 0;
    wxTheApp->CallAfter([&] {
        ++outer;
        // A handler that waits again: its own pump must not dispatch the next event.
        wxTheApp->CallAfter([&] { ++inner; });
        pump.Pump();
        EXPECT_EQ(inner, 0);
    });
    pump.Pump();
    EXPECT_EQ(outer, 1);
    pump.Pump();
    EXPECT_EQ(inner, 1);
}
