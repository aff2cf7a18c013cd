#include "GuiHelpers.h"

#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <string>

namespace guitest {

void Flush() {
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
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void DestroyTopLevelWindows() {
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    Flush();
}

void WritePreferences(const std::filesystem::path& testDir, const std::string& startingDatabase,
                      const std::string& saveDir) {
    settings::Key key;
    ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key),
              settings::Status::Ok);
    for (const char* name :
         {"SD_U", "S_U", "V_U", "SD_E", "S_E", "V_E", "H_E", "SD_D", "V_D", "H_D", "SD_C", "V_C", "H_C"})
        key.SetString(name, "0");
    for (const char* name : {"DL_C", "DL_E", "DL_D", "DL_U"})
        key.SetString(name, "IMY");
    key.SetString("Starting_Database", startingDatabase);
    key.SetString("Save_Dir", saveDir.empty() ? (testDir / "save").string() + "/" : saveDir);
    key.SetString("Version", "1.0");
}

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

int RunUnderWx(int& argc, char** argv, const std::function<void()>& started) {
    if (!wxEntryStart(argc, argv)) {
        std::fputs("These tests need a display (run them under xvfb-run).\n", stderr);
        return 1;
    }
    wxSetAssertHandler(FailTestOnWxAssert);
    wxTheApp->CallOnInit();
    if (started)
        started();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

} // namespace guitest

wxIMPLEMENT_APP_NO_MAIN(guitest::TestApp);
