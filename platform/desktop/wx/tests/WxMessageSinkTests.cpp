// Where the wx message sink sends messages meant for a log: to the target the program gives it,
// and without one to standard error, never to the system log.
#include "desktopwx/WxDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WxMessageSink, LogGoesToTheGivenTargetOrElseToStandardError) {
    std::vector<std::string> logged;
    desktopwx::WxMessageSink program("Brevant", [&](std::string_view text) { logged.emplace_back(text); });
    testing::internal::CaptureStderr();
    program.Log("Cannot remove /tmp/x: Permission denied");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(logged, std::vector<std::string>{"Cannot remove /tmp/x: Permission denied"});

    desktopwx::WxMessageSink test("Lentara");
    testing::internal::CaptureStderr();
    test.Log("written for a test");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lentara: written for a test\n");
}

} // namespace
