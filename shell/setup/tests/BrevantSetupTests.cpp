/*
 * Runs the real setup program as a child process and checks its exit code and the settings it
 * leaves behind. The child inherits the environment set in SetUp, so it and the settings::Key
 * reads made here use the same temporary hives. The first two tests run the built program where it
 * lies; the last runs a copy inside a small installation tree, because setup looks for components
 * relative to its own folder.
 */
#include "settings/SettingsStore.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Spelled out instead of taken from the application class, so a change of the key there makes
// these tests fail.
const char* const kKey = "Software\\Quillon\\Brevant\\Preferences";

class BrevantSetup : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_root / "settings");
        setenv("SUITE_SETTINGS_DIR", (m_root / "settings").c_str(), 1);
        // The default Save_Dir is built from HOME, so this keeps it under the temporary root.
        setenv("HOME", m_root.c_str(), 1);
    }
    static int RunSetup() {
        // The single quotes keep a path with blanks as one shell word.
        const std::string command = std::string("'") + BREVANT_SETUP + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A child that did not exit normally
        // gives -1, which no test takes for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Value(const char* name) {
        settings::Key key;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(settings::Key::Open(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
        std::string value;
        key.GetString(name, value);
        return value;
    }

    testsupport::TempFolder m_temp{"brevant-setup"};
    const fs::path m_root = m_temp.Path();
};

} // namespace

TEST_F(BrevantSetup, WritesEveryValueTheProgramReads) {
    ASSERT_EQ(RunSetup(), 0);
    for (const char* name : {"Starting_Database", "SD_U", "S_U", "SD_E", "S_E", "SD_D", "SD_C"})
        EXPECT_EQ(Value(name), "0") << name;
    for (const char* name : {"V_U", "V_E", "H_E", "V_D", "H_D", "V_C", "H_C"})
        EXPECT_EQ(Value(name), "1") << name;
    for (const char* name : {"DL_C", "DL_E", "DL_U", "DL_D"})
        EXPECT_EQ(Value(name), "IMY") << name;
    EXPECT_FALSE(Value("Version").empty());
    const std::string saveDir = Value("Save_Dir");
    // rfind with position 0 matches only at the start, so this is a prefix test: with root /tmp/x
    // the folder must begin with /tmp/x/.
    EXPECT_EQ(saveDir.rfind(m_root.string() + "/", 0), 0u) << saveDir;
    EXPECT_EQ(saveDir.back(), '/');
    // The full path of the program's executable: the viewers start Brevant from it.
    EXPECT_EQ(fs::path(Value("Install_Dir")), fs::canonical(BREVANT_SETUP).parent_path() / "brevant");
}

TEST_F(BrevantSetup, RunningAgainKeepsWhatTheUserChanged) {
    ASSERT_EQ(RunSetup(), 0);
    {
        // The inner block destroys this key before the second run opens the same hive.
        settings::Key key;
        ASSERT_EQ(settings::Key::Open(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
        ASSERT_EQ(key.SetString("Save_Dir", "/elsewhere/"), settings::Status::Ok);
        ASSERT_EQ(key.SetString("DL_E", "IMY-FUN-CLMY"), settings::Status::Ok);
        ASSERT_EQ(key.SetString("Starting_Database", "3"), settings::Status::Ok);
        // Deleted rather than changed: setup then reads NotFound and writes the default "1".
        ASSERT_EQ(key.DeleteValue("V_U"), settings::Status::Ok);
        ASSERT_EQ(key.SetString("Install_Dir", "/old/place/brevant"), settings::Status::Ok);
    }
    ASSERT_EQ(RunSetup(), 0);
    EXPECT_EQ(Value("Save_Dir"), "/elsewhere/");
    EXPECT_EQ(Value("DL_E"), "IMY-FUN-CLMY");
    EXPECT_EQ(Value("Starting_Database"), "3");
    EXPECT_EQ(Value("V_U"), "1"); // a missing value is written again
    // Where the program lies is the installation's to say, not the user's.
    EXPECT_EQ(fs::path(Value("Install_Dir")), fs::canonical(BREVANT_SETUP).parent_path() / "brevant");
}

TEST_F(BrevantSetup, RegistersTheComponentsFoundBesideIt) {
    // An installation: the program in bin/, the PDF component in lib/, no image component.
    fs::create_directories(m_root / "inst" / "bin");
    fs::create_directories(m_root / "inst" / "lib");
    const fs::path program = m_root / "inst" / "bin" / "brevant-setup";
    // A copy, not a symbolic link: setup finds its folder through /proc/self/exe, which would
    // resolve a link back to the build folder.
    fs::copy_file(BREVANT_SETUP, program);
    // Setup looks for this exact file name, so the fake is renamed while copied.
    fs::copy_file(FAKE_PDF_COMPONENT, m_root / "inst" / "lib" / "libpdfcomponent.so");
    const std::string command = "'" + program.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0); // the missing image component is not fatal

    settings::Key progId;
    // Follows the registration as a lookup by name would: the program id gives the class id, and
    // the class id's InprocServer32 key gives the library path.
    ASSERT_EQ(settings::Key::Open(settings::Hive::ClassesRoot, "iSED.QuickPDF\\CLSID", progId),
              settings::Status::Ok);
    std::string classId;
    ASSERT_EQ(progId.GetString("", classId), settings::Status::Ok);
    settings::Key server;
    ASSERT_EQ(
        settings::Key::Open(settings::Hive::ClassesRoot, "CLSID\\" + classId + "\\InprocServer32", server),
        settings::Status::Ok);
    std::string library;
    server.GetString("", library);
    EXPECT_EQ(fs::path(library), m_root / "inst" / "lib" / "libpdfcomponent.so");
    // No image library was copied, so its program id must be absent.
    settings::Key raskel;
    EXPECT_EQ(settings::Key::Open(settings::Hive::ClassesRoot, "Raskel50Vic.ClsRaskel50", raskel),
              settings::Status::NotFound);
    EXPECT_EQ(fs::path(Value("Install_Dir")), program.parent_path() / "brevant");
}
