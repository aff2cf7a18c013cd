/*
 * Drives wx controls from a test without a mouse, by sending button events to their handlers and
 * running queued events and idle work by hand.
 */
#include "testing/WxTestEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include <string>

namespace testsupport {

void Flush() {
    // Several rounds, since handling one event or idle pass may queue more.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool Click(wxWindow* button) {
    if (!button) {
        ADD_FAILURE() << "click on a control that does not exist";
        return false;
    }
    const std::string label = button->GetLabel().utf8_string();
    if (!button->IsShownOnScreen()) {
        ADD_FAILURE() << "click on the hidden control \"" << label << "\" (id " << button->GetId() << ")";
        return false;
    }
    if (!button->IsEnabled()) {
        ADD_FAILURE() << "click on the disabled control \"" << label << "\" (id " << button->GetId() << ")";
        return false;
    }
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The handlers have run when this returns; true below means the click was sent, not that a
    // handler took it.
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void DestroyTopLevelWindows() {
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    // Destroying a top-level window only schedules its deletion, which idle processing carries
    // out.
    Flush();
}

} // namespace testsupport
