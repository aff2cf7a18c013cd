/*
 * Checks how the viewer's preferences and its list of recent files pass through the settings
 * store. Most tests write values as text into the current user's hive, let LentaraPreferences load
 * them and compare the typed fields. Load has to come before the display and print readers,
 * because it finds the key path they read from; without one they fail with a message. Values that
 * cannot be understood leave a field as it was. Number parsing is tested without a store, and the
 * recent files by loading a second object from what the first one saved.
 */
#include "lentara/LentaraPreferences.h"
#include "lentara/RecentFiles.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "testing/SettingsRootTest.h"

#include <gtest/gtest.h>

namespace {

using namespace lentara;

// Catches message boxes in a recorder, so a test can also prove that nothing was shown.
class PreferencesTest : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        desktop::SetMessageSink(&m_messages);
    }
    void TearDown() override {
        desktop::SetMessageSink(nullptr);
        SettingsRootTest::TearDown();
    }
    // Creates the key if needed, so one call is enough for Load to find existing preferences and
    // skip the first-start message.
    static void Set(std::string_view name, std::string_view value) {
        settings::Key key;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, kPreferencesKey, key),
                  settings::Status::Ok);
        key.SetString(name, value);
    }
    // A missing key or value gives the same empty text as a value that is empty.
    static std::string Get(std::string_view name) {
        settings::Key key;
        std::string value;
        if (settings::Key::Open(settings::Hive::CurrentUser, kPreferencesKey, key) == settings::Status::Ok)
            key.GetString(name, value);
        return value;
    }
    desktop::RecordingMessageSink m_messages;
};

TEST_F(PreferencesTest, FirstStartShowsTheMessageWritesOwnDefaultsAndUsesTheNewKey) {
    LentaraPreferences prefs;
    prefs.Load();
    // Asserted, not expected, because the next line reads the first entry.
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, kCreatingMessage);
    EXPECT_EQ(prefs.keyPath, kPreferencesKey);
    EXPECT_EQ(Get("F_PageNum"), "No");
    EXPECT_EQ(Get("Print_Style"), "Fit To Page");
    EXPECT_EQ(Get("Display_Style"), "5");
    EXPECT_EQ(Get("Left_Margin"), "1.00");
    EXPECT_EQ(Get("Initial_Check"), "Yes");
    EXPECT_EQ(Get("Mode_Landscape"), "") << "the own defaults leave it out";
    EXPECT_EQ(Get("SorviaX"), "");
    EXPECT_FALSE(prefs.browserControlInstalled);
    // The same run reads the key it just wrote, never the hive's root.
    EXPECT_TRUE(prefs.ReadDisplayPrefs());
    EXPECT_EQ(prefs.displayStyle, 5);
    EXPECT_EQ(prefs.slideSpeed, 1);
    // Still one message: reading the display settings in the same run adds none.
    EXPECT_EQ(m_messages.shown.size(), 1u);

    LentaraPreferences next;
    next.Load();
    EXPECT_EQ(m_messages.shown.size(), 1u) << "the next start finds the key";
}

TEST_F(PreferencesTest, ValuesThatMatchNothingLeaveTheSetting) {
    Set("SorviaX", "yes");
    Set("SorviaN", "Yes");
    // Three ways to fail a match: 7 is no known style, "centre" no known alignment and "YES" not
    // the exact "Yes". The first two leave their field alone, while a flag becomes false.
    Set("Display_Style", "7");
    Set("Slide_Delay", "2");
    Set("Print_Style", "Printer DPI");
    Set("Horz_Align", "centre");
    Set("Left_Margin", "1,5");
    Set("Right_Margin", "0.75");
    Set("Top_Margin", "abc");
    Set("Maintain_AR", "YES");
    LentaraPreferences prefs;
    // Set before loading so that a kept value can be recognised: style 3 survives the "7" and
    // margin 0.5 the "abc".
    prefs.displayStyle = 3;
    prefs.horzAlign = 2;
    prefs.topMargin = 0.5;
    prefs.Load();
    ASSERT_TRUE(prefs.ReadDisplayPrefs());
    ASSERT_TRUE(prefs.ReadPrintPrefs());
    EXPECT_FALSE(prefs.browserControlInstalled) << "flags are exactly \"Yes\"";
    EXPECT_TRUE(prefs.otherWebViewerInstalled);
    EXPECT_EQ(prefs.displayStyle, 3);
    EXPECT_EQ(prefs.slideSpeed, 2);
    EXPECT_EQ(prefs.printStyle, 2);
    EXPECT_EQ(prefs.horzAlign, 2);
    EXPECT_DOUBLE_EQ(prefs.leftMargin, 1.0) << "read up to the comma, whatever the locale";
    EXPECT_DOUBLE_EQ(prefs.rightMargin, 0.75);
    EXPECT_DOUBLE_EQ(prefs.topMargin, 0.5) << "an unreadable number keeps the old value";
    EXPECT_FALSE(prefs.maintainAspect);
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(PreferencesTest, ReadersReportAMissingKeyWithTheSupportAddress) {
    LentaraPreferences prefs; // no key path: nothing was found
    EXPECT_FALSE(prefs.ReadDisplayPrefs());
    EXPECT_FALSE(prefs.ReadPrintPrefs());
    EXPECT_FALSE(prefs.ReadInitialCheck());
    EXPECT_FALSE(prefs.ReadMergeStyle()) << "silent";
    // Four readers failed but three spoke; the indexes below follow the order of the calls.
    ASSERT_EQ(m_messages.shown.size(), 3u);
    // rfind with position 0 can match at the start alone, so this tests how the text begins.
    EXPECT_EQ(m_messages.shown[0].text.rfind("Cannot Locate DISPLAY Settings", 0), 0u);
    EXPECT_EQ(m_messages.shown[1].text.rfind("Cannot Locate PRINT Settings", 0), 0u);
    EXPECT_EQ(m_messages.shown[2].text.rfind("Cannot Locate Initial_Check Settings", 0), 0u);
    for (const auto& shown : m_messages.shown)
        EXPECT_NE(shown.text.find("ADMIN.Please Contact Tech Support at " + std::string(kSupportAddress)),
                  std::string::npos);
}

TEST_F(PreferencesTest, BrevantFolderComesFromItsOwnKey) {
    LentaraPreferences prefs;
    prefs.ReadBrevantFolder();
    EXPECT_EQ(prefs.brevantPath, "");
    settings::Key key;
    ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, kBrevantKey, key), settings::Status::Ok);
    key.SetString("Install_Dir", "/opt/brevant/bin/brevant");
    // The same object is read again and picks up the new key, so the first, fruitless read is not
    // remembered.
    prefs.ReadBrevantFolder();
    EXPECT_EQ(prefs.brevantPath, "/opt/brevant/bin/brevant");
}

TEST(NumberText, IsLocaleFree) {
    double value = 0;
    // A leading blank is skipped and reading stops at the first character that is not part of the
    // number. "nan" is refused, although common parsers accept it.
    EXPECT_TRUE(ParseNumber(" 2.25in", value));
    EXPECT_DOUBLE_EQ(value, 2.25);
    EXPECT_FALSE(ParseNumber("", value));
    EXPECT_FALSE(ParseNumber("nan", value));
    EXPECT_EQ(FormatNumber(1), "1.00");
    // 0.125 is exact in binary and lies midway between 0.12 and 0.13; the tie goes to the even
    // digit.
    EXPECT_EQ(FormatNumber(0.125), "0.12");
}

TEST_F(PreferencesTest, RecentFilesKeepFourNewestFirstAndSurviveARestart) {
    RecentFiles recent;
    // After the fifth file the list is e, d, c, b, with a pushed out. Adding c again moves it to
    // the front without a second entry, which gives c, e, d, b.
    for (const char* file : {"/a.tif", "/b.tif", "/c.tif", "/d.tif", "/e.tif", "/c.tif"})
        recent.Add(file);
    EXPECT_EQ(recent.Files(), (std::vector<std::string>{"/c.tif", "/e.tif", "/d.tif", "/b.tif"}));
    // Nothing is saved explicitly before the second object loads, so Add and Remove have to write
    // the list themselves.
    recent.Remove("/e.tif");
    RecentFiles restarted;
    restarted.Load();
    EXPECT_EQ(restarted.Files(), (std::vector<std::string>{"/c.tif", "/d.tif", "/b.tif"}));
    settings::Key key;
    ASSERT_EQ(settings::Key::Open(settings::Hive::CurrentUser, kRecentFileKey, key), settings::Status::Ok);
    std::string value;
    EXPECT_EQ(key.GetString("File1", value), settings::Status::Ok);
    EXPECT_EQ(value, "/c.tif");
    // Three files remain, so the fourth value must be gone from the store; a leftover would bring
    // back an old entry at the next start.
    EXPECT_EQ(key.GetString("File4", value), settings::Status::NotFound);
}

} // namespace
