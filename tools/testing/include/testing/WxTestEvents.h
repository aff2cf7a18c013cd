// What a window test does as the user and the event loop would: flush pending events, click a
// button, close every window. They need a running wx application (see WxTestMain.h).
#pragma once

class wxWindow;

namespace testsupport {

// Processes pending events and idle handlers a few times.
void Flush();

// Sends a button click to `button` as the user's click would. A user cannot click a control that
// is hidden (or on a hidden page) or disabled: then the current test fails and nothing is sent.
// Returns whether the click was sent.
bool Click(wxWindow* button);

// Destroys every top-level window, then flushes so they are gone.
void DestroyTopLevelWindows();

} // namespace testsupport
