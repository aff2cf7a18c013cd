/*
 * Runs each window test in its own temporary folder, with the settings store pointed there through
 * an environment variable and messages sent to a recording sink. SetUp also resets the shared
 * application object, so values left by one test don't reach the next.
 */
#include "GuiTest.h"

#include "GuiHelpers.h"
#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"
#include "testing/WxTestEvents.h"
#include "testing/WxTestMain.h"

#include <filesystem>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/image.h>

#include <cstdlib>

void GuiTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-ui-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so pattern names the real folder only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    setenv("SUITE_SETTINGS_DIR", (m_dir / "settings").c_str(), 1);
    desktop::SetMessageSink(&m_messages);
    theApp.m_bBusy = 0;
    theApp.m_pMainDlg = nullptr;
    theApp.m_nStarting_Database = 0;
    theApp.m_strPatentFolder.clear();
    theApp.m_bSaveDirChanged = 0;
}

void GuiTest::TearDown() {
    // Windows go first, while the sink and the folder still exist for anything they do on closing.
    testsupport::DestroyTopLevelWindows();
    desktop::SetMessageSink(nullptr);
    std::error_code ec;
    // With an error code the removal doesn't throw, so leftover files can't fail a test.
    std::filesystem::remove_all(m_dir, ec);
}

void GuiTest::WritePreferences(const std::string& startingDatabase, const std::string& saveDir) {
    guitest::WritePreferences(m_dir, startingDatabase, saveDir);
}

std::string GuiTest::ReadPreference(const std::string& name) const {
    settings::Key key;
    std::string value;
    if (settings::Key::Open(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key) ==
        settings::Status::Ok)
        key.GetString(name, value);
    return value;
}

void GuiTest::WhenIdle(std::function<void()> step) {
    wxTheApp->CallAfter(std::move(step));
}

bool GuiTest::Click(wxWindow* button) {
    return testsupport::Click(button);
}

void GuiTest::Flush() {
    testsupport::Flush();
}

int main(int argc, char** argv) {
    return testsupport::RunWxTests(argc, argv, {}, [] { wxInitAllImageHandlers(); });
}
