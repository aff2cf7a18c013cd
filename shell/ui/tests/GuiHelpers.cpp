/*
 * Fills the preferences key in the settings store with a complete set of known values, creating
 * the key first, so that tests can load them.
 */
#include "GuiHelpers.h"

#include "settings/SettingsStore.h"
#include "shell/CBrevantApp.h"

#include <gtest/gtest.h>

namespace guitest {

void WritePreferences(const std::filesystem::path& testDir, const std::string& startingDatabase,
                      const std::string& saveDir) {
    settings::Key key;
    // ASSERT leaves only this function, so a caller goes on after a failure.
    ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, CBrevantApp::kPreferencesKey, key),
              settings::Status::Ok);
    for (const char* name :
         {"SD_U", "S_U", "V_U", "SD_E", "S_E", "V_E", "H_E", "SD_D", "V_D", "H_D", "SD_C", "V_C", "H_C"})
        key.SetString(name, "0");
    for (const char* name : {"DL_C", "DL_E", "DL_D", "DL_U"})
        key.SetString(name, "IMY");
    key.SetString("Starting_Database", startingDatabase);
    // An empty saveDir means "save/" below testDir; any other value is written unchanged.
    key.SetString("Save_Dir", saveDir.empty() ? (testDir / "save").string() + "/" : saveDir);
    key.SetString("Version", "1.0");
}

} // namespace guitest
