/*
 * Checks how the application object reads and writes its preferences and composes the folder that
 * documents are saved in. Tests put texts into a settings store, run one reader or writer, and
 * compare the object's fields or the stored texts. Messages go to a recording sink, so a test can
 * also require that nothing was shown. The save folder tests work on real directories under a
 * temporary folder.
 */
#include "viewershared/CPalometApp.h"

#include "desktop/Desktop.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using settings::Hive;
using settings::Key;
using settings::Status;

// Extends the settings fixture with a message recorder and two helpers that reach the preferences
// key directly, so stored texts are checked without going through the application's own readers
// and writers.
class Preferences : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        desktop::SetMessageSink(&m_messages);
    }
    void TearDown() override {
        // The sink is a pointer to a member of this fixture, so it is withdrawn before that member
        // is destroyed.
        desktop::SetMessageSink(nullptr);
        SettingsRootTest::TearDown();
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on with the value
    // unset.
    void Put(std::string_view name, std::string_view value) {
        Key key;
        ASSERT_EQ(Key::Create(Hive::CurrentUser, CPalometApp::kPreferencesKey, key), Status::Ok);
        ASSERT_EQ(key.SetString(name, value), Status::Ok);
    }
    // A key that cannot be opened and a value that is missing both come back as an empty text, the
    // same as a stored empty text.
    std::string GetValue(std::string_view name) {
        Key key;
        std::string v;
        if (Key::Open(Hive::CurrentUser, CPalometApp::kPreferencesKey, key) == Status::Ok)
            key.GetString(name, v);
        return v;
    }
    desktop::RecordingMessageSink m_messages;
};

// Starting without a preferences key must be silent, store the default texts and leave the
// matching numbers in the object.
TEST_F(Preferences, MissingKeyWritesTheDefaults) {
    CPalometApp app;
    app.InitInstance();
    EXPECT_TRUE(m_messages.shown.empty());
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"Display_Style", "6"},       {"USPTO_HitCount", "1"},  {"Initial_Help", "No"},
                 {"Print_Style", "Image DPI"}, {"Left_Margin", "1.00"},  {"Width_Size", "4.00"},
                 {"Horz_Align", "Center"},     {"Maintain_AR", "Yes"},   {"Mode_Landscape", "Yes"},
                 {"PRINT_SAVE", "No"},         {"SAVE_Seperate", "Yes"}, {"SAVE_Format", "0"},
                 {"SAVE_View", "Yes"},         {"SAVE_ViewFormat", "0"}, {"PlaybackCheck", "Yes"},
                 {"PanCheck", "Yes"}};
    for (const Case& c : cases)
        EXPECT_EQ(GetValue(c.name), c.value) << c.name;
    // The expected folder is built from HOME at run time, so HOME has to be set when the test
    // runs.
    EXPECT_EQ(GetValue("SAVE_Dir"), std::string(std::getenv("HOME")) + "/Sorvia");
    EXPECT_EQ(GetValue("Slide_Delay"), ""); // not written by registration
    EXPECT_EQ(app.m_nDisplayStyle, 6);
    EXPECT_EQ(app.m_nSlideDelay, 0);
    EXPECT_EQ(app.m_nHitCount, 1);
}

// A choice is accepted only when the whole text is one of the allowed numbers: 7 is past the last
// style, and a leading blank or trailing letter is refused rather than skipped.
TEST_F(Preferences, ChoicesOutsideTheirValuesKeepTheSetting) {
    struct Case {
        const char* value;
        int expected; // starting from 4
    } cases[] = {{"0", 0}, {"6", 6}, {"7", 4}, {"", 4}, {"3x", 4}, {" 2", 4}, {"-1", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Put("Display_Style", c.value);
        CPalometApp app;
        app.m_nDisplayStyle = 4;
        // The result is true for refused texts too: it tells that the preferences could be read,
        // not that the value was usable.
        EXPECT_TRUE(app.ReadDisplayPreferences());
        EXPECT_EQ(app.m_nDisplayStyle, c.expected);
    }
    Put("SAVE_Range", "3"); // written for sections, never read back
    CPalometApp app;
    // 1 differs from the stored 3, so a reader that picked up SAVE_Range would be noticed.
    app.m_nSaveRange = 1;
    app.ReadSavePreferences();
    EXPECT_EQ(app.m_nSaveRange, 1);
}

TEST_F(Preferences, FlagsAreOnOnlyForExactlyYes) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"Yes", true},   {"No", false}, {"yes", false}, {"YES", false},
                 {"Yes ", false}, {"1", false},  {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Put("ZoomCheck", c.value);
        Put("H_FileName", c.value);
        CPalometApp app;
        // Both fields start as the opposite of the expected value, so a reader that leaves them
        // untouched fails. It also shows that an unknown text such as "yes" switches a flag off
        // instead of keeping it.
        app.m_toolbar.zoom = !c.on;
        app.m_bHeaderFileName = !c.on;
        ASSERT_TRUE(app.ReadToolbarPreferences());
        ASSERT_TRUE(app.ReadPrintPreferences());
        EXPECT_EQ(app.m_toolbar.zoom, c.on);
        EXPECT_EQ(app.m_bHeaderFileName, c.on);
    }
}

TEST_F(Preferences, NumbersAndLengthsReadAsDecimals) {
    Put("USPTO_HitCount", "42.9");
    Put("Left_Margin", "1.50in");
    Put("Print_Style", "Specify Size");
    Put("Vert_Align", "Bottom");
    Put("Horz_Align", "centre"); // no such choice
    CPalometApp app;
    ASSERT_TRUE(app.ReadHitCount());
    ASSERT_TRUE(app.ReadPrintPreferences());
    EXPECT_EQ(app.m_nHitCount, 42);
    EXPECT_DOUBLE_EQ(app.m_dLeftMargin, 1.5);
    EXPECT_EQ(app.m_nPrintStyle, 3);
    EXPECT_EQ(app.m_nVertAlign, 2);
    EXPECT_EQ(app.m_nHorzAlign, 1);
}

TEST_F(Preferences, UnreadableStoreShowsTheMessage) {
    Put("Display_Style", "3");
    // Spoils the hive file itself, so the failure is an unreadable store and not a missing key,
    // which would be answered by writing defaults.
    testsupport::WriteFile(settings::HiveFile(Hive::CurrentUser), "not a hive\n");
    CPalometApp app;
    app.m_nDisplayStyle = 2;
    EXPECT_FALSE(app.ReadDisplayPreferences());
    // A failed read must leave the field as it was.
    EXPECT_EQ(app.m_nDisplayStyle, 2);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, std::string(CPalometApp::kNoPreferencesMessage) +
                                            ". For further help email " +
                                            std::string(CPalometApp::kSupportAddress));
    // Readers that do not report keep quiet.
    EXPECT_FALSE(app.ReadSavePreferences());
    EXPECT_EQ(m_messages.shown.size(), 1u);

    // At start the defaults cannot be written either: the short message, built-in values kept.
    m_messages.shown.clear();
    CPalometApp fresh;
    fresh.InitInstance();
    // Startup may report more than once, so only the first message is pinned down.
    ASSERT_GE(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, CPalometApp::kNoPreferencesMessage);
    EXPECT_EQ(fresh.m_nDisplayStyle, 6);
}

TEST_F(Preferences, WritersStoreTheirTexts) {
    CPalometApp app;
    app.m_nHitCount = 17;
    app.m_toolbar = viewer::ToolbarFlags::Basic();
    app.m_nSaveRange = 3;
    app.m_bSaveSeparate = false;
    app.m_strSaveDir = "/data/" + std::string(300, 'x'); // longer than any fixed buffer
    ASSERT_TRUE(app.WriteHitCount());
    ASSERT_TRUE(app.WriteToolbarPreferences());
    ASSERT_TRUE(app.WriteSavePreferences());
    ASSERT_TRUE(app.WriteInitialHelp());
    EXPECT_EQ(GetValue("USPTO_HitCount"), "17");
    EXPECT_EQ(GetValue("SavePrintCheck"), "Yes");
    EXPECT_EQ(GetValue("ZoomCheck"), "No");
    EXPECT_EQ(GetValue("SAVE_Range"), "3");
    EXPECT_EQ(GetValue("SAVE_Seperate"), "No");
    // The writer stores Yes here, while the defaults written at first start hold No.
    EXPECT_EQ(GetValue("Initial_Help"), "Yes");
    // A second object reads the folder back, so the 306 characters must have passed through the
    // store unshortened.
    CPalometApp back;
    back.ReadSavePreferences();
    EXPECT_EQ(back.m_strSaveDir, app.m_strSaveDir);
}

// Only one of the two programs has a key. The other reader returns false and leaves its text
// empty, and the stored path is taken whole, program name included.
TEST_F(Preferences, InstallFoldersOfTheOtherPrograms) {
    Key key;
    ASSERT_EQ(Key::Create(Hive::CurrentUser, CPalometApp::kBrevantKey, key), Status::Ok);
    ASSERT_EQ(key.SetString("Install_Dir", "/opt/brevant/bin/brevant"), Status::Ok);
    CPalometApp app;
    EXPECT_TRUE(app.ReadBrevantFolder());
    EXPECT_FALSE(app.ReadLentaraFolder());
    EXPECT_EQ(app.m_strBrevantInstallDir, "/opt/brevant/bin/brevant");
    EXPECT_EQ(app.m_strLentaraInstallDir, "");
}

// Adds nothing to the fixture; it only gives the folder tests a suite name of their own.
class SaveFolder : public Preferences {};

// The number becomes a subfolder only if it is not empty, the call asks for a document folder and
// the separate flag is on. If one of these is lacking, the root itself is used.
TEST_F(SaveFolder, ComposedFromRootNumberAndSeparateFlag) {
    testsupport::TempFolder dir("sorvia-save");
    const std::string root = (dir.Path() / "Sorvia").string();
    struct Case {
        const char* number;
        bool documentFolder;
        bool separate;
        std::string folder;
    } cases[] = {
        {"US1234567", true, true, root + "/US1234567"},
        {"US1234567", true, false, root},
        {"", true, true, root},
        {"US1234567", false, true, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + (c.separate ? " separate" : ""));
        CPalometApp app;
        app.m_strSaveDir = root + "/"; // a trailing separator does not double
        app.m_bSaveSeparate = c.separate;
        EXPECT_TRUE(app.ComposeSaveFolder(c.number, c.documentFolder));
        EXPECT_EQ(app.m_strSaveFolder, c.folder);
        EXPECT_EQ(app.m_strSaveFolderSlash, c.folder + "/");
        // Composing also creates the folder; the root does not exist before the first case.
        EXPECT_TRUE(std::filesystem::is_directory(c.folder));
    }
    EXPECT_TRUE(m_messages.shown.empty());
}

// With the changed flag set, the stored values replace those in the object before the folder is
// composed. The stored No also takes effect, so US1 is not appended although a document folder is
// asked for.
TEST_F(SaveFolder, ChangedFolderIsReadAgain) {
    testsupport::TempFolder dir("sorvia-save");
    Put("SAVE_Dir", (dir.Path() / "other").string());
    Put("SAVE_Seperate", "No");
    CPalometApp app;
    app.m_strSaveDir = (dir.Path() / "old").string();
    app.m_bFolderChanged = true;
    EXPECT_TRUE(app.ComposeSaveFolder("US1", true));
    EXPECT_EQ(app.m_strSaveFolder, (dir.Path() / "other").string());
}

TEST_F(SaveFolder, FailuresShowBothMessages) {
    testsupport::TempFolder dir("sorvia-save");
    testsupport::WriteFile(dir.Path() / "file", "x");
    struct Case {
        const char* label;
        std::string root;
        const char* number;
    } cases[] = {
        {"relative root", "Sorvia", ""},
        {"a file in the way", (dir.Path() / "file").string(), "US1"},
        {"number that climbs out", dir.Path().string(), ".."},
        {"number with a separator", dir.Path().string(), "US1/../../etc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder keeps adding up, so each case starts from an empty list to make the count
        // of two meaningful.
        m_messages.shown.clear();
        CPalometApp app;
        app.m_strSaveDir = c.root;
        EXPECT_FALSE(app.ComposeSaveFolder(c.number, true));
        ASSERT_EQ(m_messages.shown.size(), 2u);
        EXPECT_EQ(m_messages.shown[1].text, CPalometApp::kSaveFolderMessage);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "etc" / "US1"));
}

} // namespace
