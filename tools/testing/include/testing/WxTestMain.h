// The main of a GoogleTest program whose tests need wxWidgets windows (run under xvfb-run).
#pragma once

#include <functional>

namespace testsupport {

// Starts wxWidgets with a bare application, runs every test inside an active event loop (so
// timers fire while a test yields), then shuts wxWidgets down. `beforeToolkit` runs first, for
// what must be set before the toolkit reads its environment; `afterToolkit` runs once wx is up,
// before the first test, for what needs a running application (image handlers). A failed wx
// assertion fails the running test and the run goes on (wx would otherwise wait on a dialog).
// Listing the tests (--gtest_list_tests) starts nothing. Returns the tests' exit code, 1 when
// there is no display.
int RunWxTests(int argc, char** argv, const std::function<void()>& beforeToolkit = {},
               const std::function<void()>& afterToolkit = {});

} // namespace testsupport
