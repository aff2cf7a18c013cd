// The association checks, repairs and the Display Settings switch against a private settings
// root and private XDG folders; GIO's own view is asked through `gio mime` in a fresh process.
#include "lentara/FileAssociations.h"

#include "desktop/Desktop.h"
#include "desktop/Freedesktop.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RunCommand.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using lentara::AssociationFlags;
using lentara::AssociationSettings;
using settings::Hive;
using settings::Key;
using settings::Status;
using testsupport::ReadFile;
using testsupport::WriteFile;
using viewer::DisplaySettings;

// A backslash separates the levels of a key path, so the control's class id is a key one level
// under CLSID.
const std::string kClassKey = "CLSID\\" + std::string(DisplaySettings::kControlClassId);
const std::string kTifExts = std::string(DisplaySettings::kFileExtsKey) + "\\.tif";
const std::string kTiffExts = std::string(DisplaySettings::kFileExtsKey) + "\\.tiff";

// Creates the key if it is not there; on an existing key the other values stay, as .tif keeps its
// default when PerceivedType is added below. A failed assertion returns from this helper alone:
// the calling test is marked as failed but runs on.
void Put(Hive hive, const std::string& path, std::string_view name, std::string_view value) {
    Key key;
    ASSERT_EQ(Key::Create(hive, path, key), Status::Ok);
    ASSERT_EQ(key.SetString(name, value), Status::Ok);
}

std::string Get(Hive hive, const std::string& path, std::string_view name) {
    Key key;
    std::string value;
    if (Key::Open(hive, path, key) != Status::Ok || key.GetString(name, value) != Status::Ok)
        return "<none>";
    return value;
}

// GIO drops a desktop entry whose Exec program it cannot find as an executable, so these programs
// need the owner's execute bit, not just a name on disk.
void WriteProgram(const fs::path& path) {
    WriteFile(path, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all);
}

// The code under test is reached partly through process-wide state, the environment variables and
// the message sink, so whatever SetUp sets there TearDown must undo before the fixture is
// destroyed. m_settings is told where the programs lie and how to ask for the default TIFF
// application, which lets a test replace the desktop's answer.
class Associations : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        // A `gio` process started later inherits both variables and so looks at the private
        // folders instead of the user's own associations. The last argument, 1, replaces a value
        // that is already in the environment.
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        desktop::SetMessageSink(&m_messages);
        fs::create_directories(m_root / "bin");
        fs::create_directories(m_root / "data/applications");
        fs::create_directories(m_root / "config");
        WriteProgram(m_root / "bin/lentara");
        WriteProgram(m_root / "bin/earlier-viewer");
        // The entry claims image/tiff and its Exec names the program written just above, so GIO
        // has a usable TIFF handler before ours is registered.
        WriteFile(m_root / "data/applications/earlier.desktop",
                  "[Desktop Entry]\nType=Application\nName=Earlier\nExec=" +
                      (m_root / "bin/earlier-viewer").string() + " %f\nMimeType=image/tiff;\n");
        m_settings.m_programFolder = m_root / "bin";
        // The lambda reads m_gioDefault when it is called, not now, so a test can change the
        // desktop's answer after SetUp by assigning the string.
        m_settings.defaultTiffApplication = [this] { return m_gioDefault; };
    }
    void TearDown() override {
        // The sink is a member of this fixture. Left registered, its pointer would outlive the
        // object it points to.
        desktop::SetMessageSink(nullptr);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        SettingsRootTest::TearDown();
    }
    // Everything associated with both viewers.
    void AllOurs() {
        // Fills the extension defaults, the Explorer Progids, the class of the MIME type and the
        // simulated desktop default. It only writes values and removes nothing, so extra keys such
        // as EnablePlugin have to be cleared beforehand.
        for (const char* ext : {".tif", ".tiff"})
            Put(Hive::ClassesRoot, ext, "", "LENTARA.TIFF");
        Put(Hive::CurrentUser, kTifExts, "Progid", "LENTARA.TIFF");
        Put(Hive::CurrentUser, kTiffExts, "Progid", "LENTARA.TIFF");
        Put(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID",
            DisplaySettings::kControlClassId);
        m_gioDefault = "lentara.desktop";
    }
    // Keeps the texts in the order shown and drops the icons; a test that cares about icons reads
    // m_messages itself.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& r : m_messages.shown)
            texts.push_back(r.text);
        return texts;
    }
    // The default application line of `gio mime image/tiff`, run in a fresh process.
    std::string GioDefault() const {
        // GLib looks up the XDG folders once per process, hence the child process. Standard error
        // is merged in so that a failing `gio` returns its own message, which then shows up in the
        // failed comparison.
        const std::string out = testsupport::RunCommand("LC_ALL=C gio mime image/tiff 2>&1");
        // The type is quoted with typographic quotes, which LC_ALL=C turns into '?'.
        const size_t line = out.find("Default application for ");
        // When the line is missing, `line` is npos and this search finds nothing either; the test
        // below catches both cases and returns the whole output.
        const size_t colon = out.find(": ", line);
        if (line == std::string::npos || colon == std::string::npos)
            return out;
        // Skips the colon and the blank and stops before the line break. With the colon at 36 and
        // the break at 53, it takes 53 - 36 - 2 = 15 characters from 38, "earlier.desktop".
        // Without a line break the length is huge and substr cuts it at the end of the text.
        return out.substr(colon + 2, out.find('\n', colon) - colon - 2);
    }

    desktop::RecordingMessageSink m_messages;
    AssociationSettings m_settings;

public:
    // Public because the case lambdas reach it through an Associations reference, and a TEST_F
    // body, being a derived class, may not use a protected member that way.
    std::string m_gioDefault;
};

// Starts from a state in which everything is ours, makes one change and compares what the start-up
// check and the menu check report. A change to a local association must leave the web flag clear,
// and the other way round.
TEST_F(Associations, ChecksSetOnlyTheirOwnFlag) {
    // The flag pairs are written as {localNotOurs, webNotOurs}. sorviaX goes to both checks,
    // sorviaN to the menu check alone.
    struct Case {
        const char* name;
        std::function<void(Associations&)> change;
        bool sorviaX, sorviaN;
        AssociationFlags atStartup, fromMenu;
    };
    const Case cases[] = {
        {"everything ours", [](Associations&) {}, true, false, {false, false}, {false, false}},
        {".tif taken by another program",
         [](Associations&) { Put(Hive::ClassesRoot, ".tif", "", "Other.Tiff"); },
         true,
         false,
         {true, false},
         {true, false}},
        {".tiff with an empty default",
         [](Associations&) { Put(Hive::ClassesRoot, ".tiff", "", ""); },
         true,
         false,
         {true, false},
         {true, false}},
        {".tif key without a default: not reported",
         [](Associations&) {
             // Deletes the default value but leaves the key. This counts as nothing to report,
             // unlike the empty default above and the missing key below, which both raise the
             // local flag.
             Key key;
             Key::Open(Hive::ClassesRoot, ".tif", key);
             key.DeleteValue("");
         },
         true,
         false,
         {false, false},
         {false, false}},
        {"no .tiff key",
         [](Associations&) { Key::Delete(Hive::ClassesRoot, ".tiff"); },
         true,
         false,
         {true, false},
         {true, false}},
        {"Explorer Progid of another program: start-up only",
         [](Associations&) { Put(Hive::CurrentUser, kTiffExts, "Progid", "Other.Tiff"); },
         true,
         false,
         {true, false},
         {false, false}},
        {"the desktop opens TIFF files with another program",
         [](Associations& t) { t.m_gioDefault = "earlier.desktop"; },
         true,
         false,
         {true, false},
         {true, false}},
        {"web handler of another class",
         [](Associations&) {
             Put(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", "{OTHER}");
         },
         true,
         false,
         {false, true},
         {false, true}},
        {"plug-in keys",
         [](Associations&) { Put(Hive::ClassesRoot, kClassKey + "\\EnablePlugin\\.tif", "", ""); },
         true,
         false,
         {false, true},
         {false, true}},
        {"without the control no web check",
         [](Associations&) {
             // The same change as in "web handler of another class", but with sorviaX false: the
             // flag must now stay clear, which shows that the switch decides and not the key.
             Put(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", "{OTHER}");
         },
         false,
         false,
         {false, false},
         {false, false}},
        {"the other web viewer claims image/tiff: from the menu",
         [](Associations&) {
             // The claim lies in the machine hive and matters through sorviaN, which
             // CheckAtStartup is not given, so start-up has nothing to report here.
             Put(Hive::LocalMachine, std::string(lentara::kQuickTimeKey), "image/tiff", "1");
         },
         false,
         true,
         {false, false},
         {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case wrote. Otherwise the plug-in keys, for one, would stay
        // and raise the web flag in later cases. All three hives are used by the cases.
        for (Hive hive : {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine})
            fs::remove(settings::HiveFile(hive));
        AllOurs();
        c.change(*this);
        // Both checks run on the same state, so the first must leave the associations as they are
        // or the second would see something else.
        const AssociationFlags start = lentara::CheckAtStartup(m_settings, c.sorviaX);
        const AssociationFlags menu = lentara::CheckFromMenu(m_settings, c.sorviaX, c.sorviaN);
        EXPECT_EQ(start.localNotOurs, c.atStartup.localNotOurs);
        EXPECT_EQ(start.webNotOurs, c.atStartup.webNotOurs);
        EXPECT_EQ(menu.localNotOurs, c.fromMenu.localNotOurs);
        EXPECT_EQ(menu.webNotOurs, c.fromMenu.webNotOurs);
    }
}

// Follows one full round: another program holds the type, the repair takes it, unticking gives it
// back and ticking takes it again. After the repair and both switches GIO is asked as well, since
// correct files alone do not prove that the desktop reads them so.
TEST_F(Associations, ChangeTakesLocalFilesBackAndUntickingGivesThemToTheEarlierHandler) {
    // .tif belongs to another program, .tiff to us; the desktop opens TIFF files with another one.
    Put(Hive::ClassesRoot, ".tif", "", "Other.Tiff");
    // A second value beside the default, to show that the repair and the untick leave the rest of
    // the key alone.
    Put(Hive::ClassesRoot, ".tif", "PerceivedType", "image");
    Put(Hive::ClassesRoot, ".tiff", "", "LENTARA.TIFF");
    Put(Hive::CurrentUser, kTifExts, "Progid", "Other.Tiff");
    // The unrelated text/plain line and the closing semicolon are there for the comparison after
    // the untick, which demands the same bytes.
    const std::string userList =
        "[Default Applications]\ntext/plain=editor.desktop\nimage/tiff=earlier.desktop;\n";
    WriteFile(m_root / "config/mimeapps.list", userList);
    // Replaces the simulated answer from SetUp with the real lookup, so the check depends on the
    // mimeapps.list just written.
    m_settings.defaultTiffApplication = [] { return desktop::DefaultApplicationFor("image/tiff"); };
    EXPECT_EQ(GioDefault(), "earlier.desktop");
    AssociationFlags flags = lentara::CheckAtStartup(m_settings, false);
    ASSERT_TRUE(flags.localNotOurs);

    lentara::LentaraPreferences prefs;
    // The defaults have to be written first: they create the key that FindPrefsKey then finds, and
    // prefs.keyPath is used for saving further down.
    ASSERT_TRUE(lentara::WriteDefaultPrefs());
    ASSERT_TRUE(prefs.FindPrefsKey());
    lentara::ApplyAssociationChoices(m_settings, flags, true, false, 1, prefs);
    EXPECT_FALSE(flags.localNotOurs);
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string(lentara::kLocalFixedMessage)});
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(lentara::kPreferencesKey), "Initial_Check"), "No");
    for (const char* ext : {".tif", ".tiff"})
        EXPECT_EQ(Get(Hive::ClassesRoot, ext, ""), "LENTARA.TIFF") << ext;
    // The repair keeps the previous handler beside the default. For .tiff, which was ours already,
    // nothing is saved; saving our own name there would make the untick restore ourselves.
    EXPECT_EQ(Get(Hive::ClassesRoot, ".tif", "Lentara_DEFAULT"), "Other.Tiff");
    EXPECT_EQ(Get(Hive::ClassesRoot, ".tiff", "Lentara_DEFAULT"), "<none>");
    EXPECT_EQ(GioDefault(), "lentara.desktop");
    EXPECT_NE(ReadFile(m_root / "data/applications/lentara.desktop")
                  .find("\nExec=\"" + (m_root / "bin/lentara").string() + "\" %f\n"),
              std::string::npos);

    // Display Settings with TIFF unticked: every earlier handler is back.
    m_settings.SaveDisplaySettings(prefs.keyPath, 2, 0, false);
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(lentara::kPreferencesKey), "Display_Style"), "2");
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(lentara::kPreferencesKey), "Slide_Delay"), "0");
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(lentara::kPreferencesKey), "F_TIFF"), "No");
    EXPECT_EQ(Get(Hive::ClassesRoot, ".tif", ""), "Other.Tiff");
    EXPECT_EQ(Get(Hive::ClassesRoot, ".tif", "PerceivedType"), "image");
    // With no saved handler the untick leaves an empty default in an existing key, whereas .tif
    // gets back the saved "Other.Tiff".
    EXPECT_EQ(Get(Hive::ClassesRoot, ".tiff", ""), "");
    EXPECT_EQ(Get(Hive::CurrentUser, kTifExts, "Progid"), "Other.Tiff");
    // There was no .tiff Progid before the repair, so giving it back means removing the value, not
    // emptying it.
    EXPECT_EQ(Get(Hive::CurrentUser, kTiffExts, "Progid"), "<none>");
    EXPECT_EQ(ReadFile(m_root / "config/mimeapps.list"), userList);
    EXPECT_EQ(GioDefault(), "earlier.desktop");
    // The program keeps its desktop entry: it stays in "Open With" and a later tick finds it.
    EXPECT_TRUE(fs::exists(m_root / "data/applications/lentara.desktop"));

    m_settings.SaveDisplaySettings(prefs.keyPath, 2, 0, true);
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(lentara::kPreferencesKey), "F_TIFF"), "Yes");
    EXPECT_EQ(GioDefault(), "lentara.desktop");
}

// The untick puts the old handler back only where the entry still names ours. Here the entry goes
// from earlier to lentara to gallery, and restoring "earlier.desktop" would undo the user's own
// choice.
TEST_F(Associations, UntickingKeepsADefaultTheUserChoseLater) {
    WriteFile(m_root / "config/mimeapps.list", "[Default Applications]\nimage/tiff=earlier.desktop;\n");
    m_settings.SaveDisplaySettings("", 5, 1, true);
    ASSERT_EQ(
        desktop::ReadMimeApps(m_root / "config/mimeapps.list", desktop::kDefaultApplications, "image/tiff"),
        "lentara.desktop;");
    // The user then picks another program on the desktop.
    desktop::WriteMimeApps(m_root / "config/mimeapps.list", desktop::kDefaultApplications, "image/tiff",
                           "gallery.desktop;");
    m_settings.SaveDisplaySettings("", 5, 1, false);
    EXPECT_EQ(
        desktop::ReadMimeApps(m_root / "config/mimeapps.list", desktop::kDefaultApplications, "image/tiff"),
        "gallery.desktop;");
    // The saved copy is spent: a later untick has nothing old to put back.
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(DisplaySettings::kDesktopDefaultKey), "U_Default"),
              "<none>");
}

// The flags have to stay set after a failure, since a cleared flag would claim that the
// association is ours. Each failed repair shows one message.
TEST_F(Associations, RepairsThatCannotBeWrittenSaySoAndKeepTheFlag) {
    Put(Hive::ClassesRoot, ".tif", "", "Other.Tiff");
    // A hive file that cannot be parsed refuses every write.
    WriteFile(settings::HiveFile(Hive::ClassesRoot), "not a settings file\n");
    AssociationFlags flags{true, true};
    EXPECT_FALSE(m_settings.FixLocalAssociation(flags));
    EXPECT_FALSE(m_settings.FixWebAssociation(flags, true, false));
    EXPECT_TRUE(flags.localNotOurs);
    EXPECT_TRUE(flags.webNotOurs);
    EXPECT_EQ(Shown(), (std::vector<std::string>{std::string(lentara::kCannotCreateMessage),
                                                 std::string(lentara::kCannotCreateMessage)}));
    // The unreadable file keeps its content; a failed write must not replace it with a fresh hive.
    EXPECT_EQ(ReadFile(settings::HiveFile(Hive::ClassesRoot)), "not a settings file\n");
}

TEST_F(Associations, WebRepairTakesTheMimeTypeBackAndShowsEachViewersText) {
    Put(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", "{OTHER}");
    Put(Hive::ClassesRoot, kClassKey + "\\InprocServer32", "", "/prefix/lib/libsorviaxf.so");
    // The slash in image/tiff is part of a key name, as levels are separated by backslashes. The
    // keys lie at different depths so that the repair has a whole tree to remove.
    for (const char* sub :
         {"\\EnablePlugin\\.tif", "\\EnablePlugin\\.tiff", "\\EnablePlugin\\MIME\\image/tiff"})
        Put(Hive::ClassesRoot, kClassKey + sub, "", "");
    AssociationFlags flags{false, true};
    EXPECT_TRUE(m_settings.FixWebAssociation(flags, true, true));
    EXPECT_FALSE(flags.webNotOurs);
    EXPECT_EQ(Get(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID"),
              DisplaySettings::kControlClassId);
    // The class that held the type is kept beside the new one, as Lentara_DEFAULT does for the
    // extensions.
    EXPECT_EQ(Get(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "U_CLSID"), "{OTHER}");
    Key key;
    // Opening the parent must fail: removing the three subkeys and leaving an empty EnablePlugin
    // would not be enough.
    EXPECT_NE(Key::Open(Hive::ClassesRoot, kClassKey + "\\EnablePlugin", key), Status::Ok);
    // The other viewer's instructions in their own box, then the control's message.
    EXPECT_EQ(Shown(), (std::vector<std::string>{lentara::kQuickTimeInstructions,
                                                 std::string(lentara::kWebFixedMessage)}));
    for (const auto& r : m_messages.shown)
        EXPECT_EQ(r.icon, desktop::Icon::Information);
}

} // namespace
