// The registration operations against a private settings root and private XDG folders.
#include "viewershared/DisplaySettings.h"

#include "desktop/Desktop.h"
#include "desktop/Freedesktop.h"
#include "settings/SettingsStore.h"
#include "testing/RecordingMessageSink.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"
#include "viewershared/CPalometApp.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using settings::Hive;
using settings::Key;
using settings::Status;
using testsupport::ReadFile;
using testsupport::WriteFile;
using viewer::DisplaySettings;

// The class id under which the control registers. Together with kOtherClass it lets the tests tell
// the viewer's own entries from those of another program.
constexpr const char* kOurs = "{7C3A5E21-4B9D-4F0A-8E61-2D5B9C0A7E01}";
constexpr const char* kOtherClass = "{11111111-2222-3333-4444-555555555555}";
// Registry paths used by many of the tests. The extension keys lie in the current user's hive, the
// class key in ClassesRoot.
const std::string kClassKey = std::string("CLSID\\") + kOurs;
const std::string kTifExts = std::string(DisplaySettings::kFileExtsKey) + "\\.tif";
const std::string kTiffExts = std::string(DisplaySettings::kFileExtsKey) + "\\.tiff";

// Gives a test its own settings, desktop files and message list. Settings go to the private root
// of the base class, desktop entries and mimeapps.list to folders below it through the XDG
// variables, and messages to a recording sink instead of the screen.
class Registration : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        // The base class comes first: the paths below are built from m_root.
        SettingsRootTest::SetUp();
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        // A real folder is needed, because a program folder that does not exist makes registration
        // skip the command, icon and desktop entry.
        m_bin = m_root / "prefix" / "bin";
        fs::create_directories(m_bin);
        desktop::SetMessageSink(&m_messages);
        // What the component layer writes before the registration steps run.
        Put(Hive::ClassesRoot, kClassKey + "\\InprocServer32", "", "/prefix/lib/libsorviaxf.so");
    }
    void TearDown() override {
        // The sink is a member of the fixture, so the global pointer to it has to go before the
        // fixture does.
        desktop::SetMessageSink(nullptr);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        SettingsRootTest::TearDown();
    }

    // Creates the key if needed. Returns void because of the ASSERT macros, and a failed one
    // leaves just this helper; the test itself goes on.
    static void Put(Hive hive, const std::string& path, std::string_view name, std::string_view value) {
        Key key;
        ASSERT_EQ(Key::Create(hive, path, key), Status::Ok);
        ASSERT_EQ(key.SetString(name, value), Status::Ok);
    }
    // The value, or "<none>" when the key or value is missing.
    static std::string Get(Hive hive, const std::string& path, std::string_view name) {
        Key key;
        std::string value;
        if (Key::Open(hive, path, key) != Status::Ok || key.GetString(name, value) != Status::Ok)
            return "<none>";
        return value;
    }
    static bool Exists(Hive hive, const std::string& path) {
        Key key;
        return Key::Open(hive, path, key) == Status::Ok;
    }
    // The message texts in the order they were shown, so comparing the list also checks the order
    // of the steps.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& record : m_messages.shown)
            texts.push_back(record.text);
        return texts;
    }
    fs::path MimeApps() const { return m_root / "config" / "mimeapps.list"; }
    fs::path Applications() const { return m_root / "data" / "applications"; }

    // Other programs own everything a registration touches.
    void OtherHandlers() {
        Put(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", kOtherClass);
        Put(Hive::ClassesRoot, ".tif", "", "Other.Tiff");
        Put(Hive::ClassesRoot, ".tif", "PerceivedType", "image");
        Put(Hive::ClassesRoot, ".tiff", "", "");
        Put(Hive::ClassesRoot, ".tiff", "PerceivedType", "picture");
        Put(Hive::CurrentUser, kTifExts, "Progid", "Other.Tiff");
        fs::create_directories(MimeApps().parent_path());
        // The unrelated lines in both groups have to survive registering and unregistering
        // unchanged.
        WriteFile(MimeApps(), "[Default Applications]\ntext/plain=editor.desktop\nimage/tiff=other.desktop;\n"
                              "[Added Associations]\nimage/png=gallery.desktop;\n");
    }

    fs::path m_bin;
    desktop::RecordingMessageSink m_messages;
};

struct Expect {
    Hive hive;
    std::string key;
    std::string name;
    std::string value;
};

// Compares with EXPECT, so one run reports all wrong rows. It repeats the lookup of Get because it
// stands outside the fixture, where that member is protected.
void CheckAll(const std::vector<Expect>& table) {
    for (const Expect& e : table) {
        Key key;
        std::string value = "<none>";
        // If the key does not open, value keeps its starting marker. If just the read fails, the
        // marker is set again, whatever GetString left in value.
        if (Key::Open(e.hive, e.key, key) == Status::Ok && key.GetString(e.name, value) != Status::Ok)
            value = "<none>";
        EXPECT_EQ(value, e.value) << e.key << " : " << e.name;
    }
}

TEST_F(Registration, RegisterTwiceOverOtherHandlersThenUnregister) {
    OtherHandlers();
    ASSERT_EQ(viewer::DllRegisterServer(m_bin), viewer::kSOk);
    // The second run finds the viewer's own values in place. Saving those as the previous ones
    // would overwrite Other.Tiff and the other class, and unregistering could no longer restore
    // them.
    ASSERT_EQ(viewer::DllRegisterServer(m_bin), viewer::kSOk);
    EXPECT_TRUE(m_messages.shown.empty());
    // Program and argument are quoted separately, so a folder or file name with blanks stays one
    // argument.
    const std::string command = "\"" + (m_bin / "lentara").string() + "\" \"%1\"";
    CheckAll({
        {Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "Extension", ".tif"},
        {Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", kOurs},
        // Saved values stay those found before the first registration.
        {Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "U_CLSID", kOtherClass},
        {Hive::ClassesRoot, ".tif", "", "LENTARA.TIFF"},
        {Hive::ClassesRoot, ".tif", "Content Type", "image/tiff"},
        {Hive::ClassesRoot, ".tif", "Lentara_DEFAULT", "Other.Tiff"},
        {Hive::ClassesRoot, ".tif", "PerceivedType", "image_DEFAULT"},
        // An empty default is not saved; another perceived type is left alone.
        {Hive::ClassesRoot, ".tiff", "", "LENTARA.TIFF"},
        {Hive::ClassesRoot, ".tiff", "Lentara_DEFAULT", "<none>"},
        {Hive::ClassesRoot, ".tiff", "PerceivedType", "picture"},
        {Hive::ClassesRoot, "SORVIA.SorviaCtrl.1\\shell", "", "Open"},
        {Hive::ClassesRoot, "SORVIA.SorviaCtrl.1\\shell\\open", "", "Open With Lentara"},
        {Hive::ClassesRoot, "LENTARA.TIFF", "", "Lentara TIFF Image"},
        {Hive::ClassesRoot, "LENTARA.TIFF\\shell", "", "Open"},
        {Hive::ClassesRoot, "LENTARA.TIFF\\shell\\open", "", "Open With Lentara"},
        {Hive::ClassesRoot, "LENTARA.TIFF\\shell\\open\\command", "", command},
        {Hive::ClassesRoot, "LENTARA.TIFF\\DefaultIcon", "",
         (m_root / "prefix/share/icons/hicolor/scalable/apps/lentara.svg").string()},
        {Hive::CurrentUser, kTifExts, "Progid", "LENTARA.TIFF"},
        {Hive::CurrentUser, kTifExts, "U_Progid", "Other.Tiff"},
        {Hive::CurrentUser, kTiffExts, "Progid", "LENTARA.TIFF"},
        {Hive::CurrentUser, kTiffExts, "U_Progid", "<none>"},
        {Hive::CurrentUser, std::string(DisplaySettings::kDesktopDefaultKey), "U_Default", "other.desktop;"},
        {Hive::ClassesRoot, kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {Hive::ClassesRoot, kClassKey + "\\MiscStatus\\1", "", "131473"},
    });
    // These keys carry no value that matters; their existence is what enables full-page viewing
    // for the extension.
    EXPECT_TRUE(Exists(Hive::ClassesRoot, kClassKey + "\\EnableFullPage\\.tif"));
    EXPECT_TRUE(Exists(Hive::ClassesRoot, kClassKey + "\\EnableFullPage\\.tiff"));
    // The whole file is compared, not just the changed line. The default for image/tiff is
    // replaced in place, and the web handler is appended to the group of added associations.
    EXPECT_EQ(ReadFile(MimeApps()),
              "[Default Applications]\ntext/plain=editor.desktop\nimage/tiff=lentara.desktop;\n"
              "[Added Associations]\nimage/png=gallery.desktop;\n"
              "image/tiff=sorvia-host.desktop;\n");
    const std::string lentaraEntry = ReadFile(Applications() / "lentara.desktop");
    // The leading and trailing line breaks make the search match a whole line. In desktop entries
    // %f stands for one file and %u for one address, which is why the two programs differ here.
    EXPECT_NE(lentaraEntry.find("\nExec=\"" + (m_bin / "lentara").string() + "\" %f\n"), std::string::npos);
    EXPECT_NE(lentaraEntry.find("\nMimeType=image/tiff;\n"), std::string::npos);
    EXPECT_NE(ReadFile(Applications() / "sorvia-host.desktop")
                  .find("\nExec=" + (m_bin / "sorvia-host").string() + " %u\n"),
              std::string::npos);

    // Saved values go back to their places and the saved copies disappear. Where nothing was
    // saved, the .tiff default becomes empty and its Progid is removed. The perceived type loses
    // its suffix again, from image_DEFAULT to image.
    ASSERT_EQ(viewer::DllUnregisterServer(), viewer::kSOk);
    CheckAll({
        {Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", kOtherClass},
        {Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "U_CLSID", "<none>"},
        {Hive::ClassesRoot, ".tif", "", "Other.Tiff"},
        {Hive::ClassesRoot, ".tif", "Lentara_DEFAULT", "<none>"},
        {Hive::ClassesRoot, ".tif", "PerceivedType", "image"},
        {Hive::ClassesRoot, ".tiff", "", ""},
        {Hive::ClassesRoot, ".tiff", "PerceivedType", "picture"},
        {Hive::CurrentUser, kTifExts, "Progid", "Other.Tiff"},
        {Hive::CurrentUser, kTifExts, "U_Progid", "<none>"},
        {Hive::CurrentUser, kTiffExts, "Progid", "<none>"},
        {Hive::CurrentUser, std::string(DisplaySettings::kDesktopDefaultKey), "U_Default", "<none>"},
        // The desktop viewer's key stays, marked as without the control and its association.
        {Hive::CurrentUser, std::string(DisplaySettings::kLentaraPreferencesKey), "SorviaX", "No"},
        {Hive::CurrentUser, std::string(DisplaySettings::kLentaraPreferencesKey), "F_TIFF", "No"},
        {Hive::CurrentUser, std::string(DisplaySettings::kLentaraPreferencesKey), "Merge_Style", "0"},
    });
    EXPECT_FALSE(Exists(Hive::ClassesRoot, "LENTARA.TIFF"));
    EXPECT_FALSE(Exists(Hive::CurrentUser, std::string(CPalometApp::kPreferencesKey)));
    EXPECT_FALSE(Exists(Hive::CurrentUser, "Software\\Palomet\\SorviaX"));
    // Exactly the text OtherHandlers wrote, including the closing semicolon of other.desktop,
    // which was stored along with the name.
    EXPECT_EQ(ReadFile(MimeApps()),
              "[Default Applications]\ntext/plain=editor.desktop\nimage/tiff=other.desktop;\n"
              "[Added Associations]\nimage/png=gallery.desktop;\n");
    EXPECT_FALSE(fs::exists(Applications() / "lentara.desktop"));
    EXPECT_FALSE(fs::exists(Applications() / "sorvia-host.desktop"));
}

TEST_F(Registration, UnregisterWithNothingSavedRemovesOwnEntries) {
    ASSERT_EQ(viewer::DllRegisterServer(m_bin), viewer::kSOk);
    // There was no default program before, so no copy is written; an empty copy would look like a
    // handler to restore.
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(DisplaySettings::kDesktopDefaultKey), "U_Default"),
              "<none>");
    viewer::DllUnregisterServer();
    // The MIME class and both Progid values are gone altogether, whereas the extension defaults
    // remain as empty texts. That is why these rows expect two different results.
    CheckAll({
        {Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", "<none>"},
        {Hive::ClassesRoot, ".tif", "", ""},
        {Hive::ClassesRoot, ".tiff", "", ""},
        {Hive::CurrentUser, kTifExts, "Progid", "<none>"},
        {Hive::CurrentUser, kTiffExts, "Progid", "<none>"},
    });
    // Registration added its groups, the web handler first; both are left empty, not removed.
    EXPECT_EQ(ReadFile(MimeApps()), "[Added Associations]\n\n[Default Applications]\n");
}

TEST_F(Registration, AnotherClassWithoutSavedCopyKeepsItsMimeEntry) {
    Put(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID", kOtherClass);
    // The entry names a different class and there is no U_CLSID to restore, so it is not the
    // viewer's to remove. This calls the single step, without a registration before it.
    DisplaySettings().UnregisterMimeType();
    EXPECT_EQ(Get(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID"), kOtherClass);
}

TEST_F(Registration, FullPageViewerRemovesThePluginKeys) {
    // Plugin keys at two depths: the extensions and the MIME type below a further key. Afterwards
    // the parent key itself must be gone, not just these leaves.
    for (const char* sub :
         {"\\EnablePlugin\\.tif", "\\EnablePlugin\\.tiff", "\\EnablePlugin\\MIME\\image/tiff"})
        Put(Hive::ClassesRoot, kClassKey + sub, "", "");
    // 1 reports success. Enabling full-page viewing replaces the plugin keys, so both have to
    // happen in the same call.
    EXPECT_EQ(DisplaySettings().RegisterFullPageViewer(), 1);
    EXPECT_FALSE(Exists(Hive::ClassesRoot, kClassKey + "\\EnablePlugin"));
    EXPECT_TRUE(Exists(Hive::ClassesRoot, kClassKey + "\\EnableFullPage\\.tiff"));
    // Without the control's class key there is nothing to enable.
    Key::Delete(Hive::ClassesRoot, kClassKey);
    // The step returns 0 and must not create the class key as a side effect, which would leave a
    // class without a library.
    EXPECT_EQ(DisplaySettings().RegisterFullPageViewer(), 0);
    EXPECT_FALSE(Exists(Hive::ClassesRoot, kClassKey));
}

TEST_F(Registration, CategoriesAreKeys) {
    viewer::DllRegisterServer(m_bin);
    CheckAll({
        {Hive::ClassesRoot, "Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "409",
         "Controls that are safely scriptable"},
        {Hive::ClassesRoot, "Component Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}", "409",
         "Controls safely initializable from persistent data"},
    });
    EXPECT_TRUE(Exists(Hive::ClassesRoot,
                       kClassKey + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));
    EXPECT_TRUE(Exists(Hive::ClassesRoot,
                       kClassKey + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));
    // Descriptions are cut to 127 characters, never inside a character.
    const std::string longText = std::string(126, 'a') + "\xC3\xA9" + "tail";
    EXPECT_EQ(viewer::CreateComponentCategory("{CAT}", longText), viewer::kSOk);
    EXPECT_EQ(Get(Hive::ClassesRoot, "Component Categories\\{CAT}", "409"),
              std::string(126, 'a') + "\xC3\xA9");
}

TEST_F(Registration, DefaultsOfBothViewersInOrder) {
    // The steps are called directly, without the rest of the registration. Both return 1 on
    // success.
    DisplaySettings dlg;
    ASSERT_EQ(dlg.RegisterSorviaPreferences(), 1);
    ASSERT_EQ(dlg.RegisterLentaraPreferences(), 1);
    // Returns all values of a key in stored order. It uses EXPECT because a lambda that returns a
    // value cannot contain ASSERT.
    auto values = [](std::string_view path) {
        Key key;
        EXPECT_EQ(Key::Open(Hive::CurrentUser, path, key), Status::Ok);
        return key.Values();
    };
    using List = std::vector<std::pair<std::string, std::string>>;
    // The lists are compared as sequences, so a new preference has to be added at the place where
    // it is written, not just somewhere in the table. The two viewers differ in order and in some
    // defaults, such as Display_Style 5 here and 6 below.
    EXPECT_EQ(values(DisplaySettings::kLentaraPreferencesKey),
              (List{{"Bottom_Margin", "1.00"}, {"Display_Style", "5"},    {"Slide_Delay", "1"},
                    {"F_Date", "No"},          {"F_PageNum", "No"},       {"Height_Size", "4.00"},
                    {"Horz_Align", "Center"},  {"H_FileName", "No"},      {"H_ImageInfo", "No"},
                    {"H_PrintInfo", "No"},     {"H_URLName", "No"},       {"Left_Margin", "1.00"},
                    {"Maintain_AR", "Yes"},    {"Mode_Landscape", "Yes"}, {"Print_Style", "Image DPI"},
                    {"Right_Margin", "1.00"},  {"Top_Margin", "1.00"},    {"Vert_Align", "Center"},
                    {"Width_Size", "4.00"},    {"F_TIFF", "Yes"},         {"SorviaX", "Yes"},
                    {"Initial_Check", "Yes"},  {"Merge_Style", "0"}}));
    // SAVE_Dir is asked from the application and not spelled out, as the folder depends on the
    // environment.
    EXPECT_EQ(values(CPalometApp::kPreferencesKey),
              (List{{"Display_Style", "6"},    {"USPTO_HitCount", "1"},
                    {"Initial_Help", "No"},    {"Print_Style", "Image DPI"},
                    {"Left_Margin", "1.00"},   {"Right_Margin", "1.00"},
                    {"Top_Margin", "1.00"},    {"Bottom_Margin", "1.00"},
                    {"Width_Size", "4.00"},    {"Height_Size", "4.00"},
                    {"Horz_Align", "Center"},  {"Vert_Align", "Center"},
                    {"H_FileName", "No"},      {"H_URLName", "No"},
                    {"H_ImageInfo", "No"},     {"H_PrintInfo", "No"},
                    {"F_PageNum", "No"},       {"F_Date", "No"},
                    {"Maintain_AR", "Yes"},    {"Mode_Landscape", "Yes"},
                    {"PRINT_Direct", "No"},    {"PRINT_SAVE", "No"},
                    {"PRINT_SAVE_OPEN", "No"}, {"SAVE_Dir", CPalometApp::DefaultSaveDir()},
                    {"SAVE_Seperate", "Yes"},  {"SAVE_Format", "0"},
                    {"SAVE_Style", "0"},       {"SAVE_Range", "0"},
                    {"SAVE_Direct", "No"},     {"SAVE_View", "Yes"},
                    {"SAVE_ViewFormat", "0"},  {"SavePrintCheck", "Yes"},
                    {"MultiPageCheck", "Yes"}, {"AppsCheck", "Yes"},
                    {"PlayBackCheck", "Yes"},  {"PreferencesCheck", "Yes"},
                    {"AbortCheck", "Yes"},     {"ZoomCheck", "Yes"},
                    {"ClipboardCheck", "Yes"}, {"EditCheck", "Yes"},
                    {"PanCheck", "Yes"}}));
}

TEST_F(Registration, BrowserVersionCheck) {
    // The advice appears for 5.00 with a third number below 3314: 2920 and 3313 bring it, 3314
    // does not. 6.0.2900 is below that number too but has another major version. Texts without
    // four numeric parts bring no advice.
    const std::pair<const char*, bool> cases[] = {
        {"5.00.3314.0000", false},
        {"5.00.2920.0000", true},
        {"5.00.3313.1", true},
        {"5.50.4134.0600", false},
        {"6.0.2900.2180", false},
        {"5.00.2920", false},
        {"5", false},
        {"5.00..0000", false},
        {"5.00.29x0.0000", false},
        {"", false},
    };
    for (const auto& [version, advice] : cases) {
        SCOPED_TRACE(version);
        // The sink collects over the whole test, so it is emptied before a case; otherwise one
        // advice would show up in the cases after it.
        m_messages.shown.clear();
        Put(Hive::LocalMachine, std::string(DisplaySettings::kBrowserKey), "Version", version);
        // The result is 0 with and without the advice, so the message is the one sign of what was
        // decided.
        EXPECT_EQ(DisplaySettings().CheckIeVersion(), 0);
        EXPECT_EQ(Shown(), advice
                               ? std::vector<std::string>{std::string(DisplaySettings::kBrowserAdviceMessage)}
                               : std::vector<std::string>{});
    }
    // A missing key is treated like an unreadable version: no message.
    Key::Delete(Hive::LocalMachine, std::string(DisplaySettings::kBrowserKey));
    m_messages.shown.clear();
    DisplaySettings().CheckIeVersion();
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(Registration, RefusingHiveShowsEachStepsMessageAndTheRestRuns) {
    // The hive whose file is damaged and the messages expected from it, in the order of the steps.
    struct Case {
        Hive damaged;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {Hive::ClassesRoot,
         {std::string(DisplaySettings::kMimeTypeMessage), std::string(DisplaySettings::kFullPageMessage)}},
        {Hive::CurrentUser,
         {std::string(DisplaySettings::kSorviaPreferencesMessage),
          std::string(DisplaySettings::kLentaraPreferencesMessage)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.damaged));
        // Both files go, as the case before left one damaged and the other filled. This also
        // removes what SetUp stored, hence the Put that follows.
        for (Hive hive : {Hive::ClassesRoot, Hive::CurrentUser})
            fs::remove(settings::HiveFile(hive));
        // Has to come before the damage, since a refusing hive would not take it. When the other
        // hive is the damaged one, the full-page step needs this class key to succeed without a
        // message.
        Put(Hive::ClassesRoot, kClassKey + "\\InprocServer32", "", "/prefix/lib/libsorviaxf.so");
        m_messages.shown.clear();
        // A hive file that cannot be parsed refuses every read and write and is left as it is.
        WriteFile(settings::HiveFile(c.damaged), "not a settings file\n");
        // A step that fails shows its message and the next one runs, so a single damaged hive
        // gives one message for each failing step and no early end.
        viewer::RunRegistrationSteps(m_bin);
        EXPECT_EQ(Shown(), c.messages);
        // The file must not be replaced by a fresh one: what it holds could still be repaired by
        // hand.
        EXPECT_EQ(ReadFile(settings::HiveFile(c.damaged)), "not a settings file\n");
        // The steps in the other hive ran all the same.
        if (c.damaged == Hive::ClassesRoot) {
            // The user's choice for .tif lies in the intact hive and is written although the class
            // entries it points to were refused.
            EXPECT_EQ(Get(Hive::CurrentUser, kTifExts, "Progid"), "LENTARA.TIFF");
            EXPECT_EQ(Get(Hive::CurrentUser, std::string(DisplaySettings::kLentaraPreferencesKey), "SorviaX"),
                      "Yes");
        } else {
            EXPECT_EQ(Get(Hive::ClassesRoot, ".tiff", ""), "LENTARA.TIFF");
            EXPECT_EQ(Get(Hive::ClassesRoot, std::string(DisplaySettings::kMimeKey), "CLSID"), kOurs);
        }
    }
}

TEST_F(Registration, UnknownProgramFolderLeavesCommandIconAndEntry) {
    // Entries of an earlier installation in another folder. They are worth keeping, as a command
    // built from an unknown folder would start nothing.
    Put(Hive::ClassesRoot, "LENTARA.TIFF\\shell\\open\\command", "", "\"/opt/old/lentara\" \"%1\"");
    Put(Hive::ClassesRoot, "LENTARA.TIFF\\DefaultIcon", "", "/opt/old/lentara.svg");
    fs::create_directories(Applications());
    WriteFile(Applications() / "lentara.desktop", "[Desktop Entry]\nExec=/opt/old/lentara %f\n");
    // Three ways of not knowing the folder: empty, absolute but missing, and relative, which would
    // depend on the current directory.
    for (const fs::path& folder : {fs::path(), m_root / "no-such-folder", fs::path("relative/bin")}) {
        SCOPED_TRACE(folder.string());
        DisplaySettings dlg;
        dlg.m_programFolder = folder;
        // Still a success: what does not depend on the folder, such as the menu text checked at
        // the end, is written all the same.
        EXPECT_EQ(dlg.RegisterLocalFileCommands(), 1);
        EXPECT_EQ(Get(Hive::ClassesRoot, "LENTARA.TIFF\\shell\\open\\command", ""),
                  "\"/opt/old/lentara\" \"%1\"");
        EXPECT_EQ(Get(Hive::ClassesRoot, "LENTARA.TIFF\\DefaultIcon", ""), "/opt/old/lentara.svg");
        EXPECT_EQ(ReadFile(Applications() / "lentara.desktop"),
                  "[Desktop Entry]\nExec=/opt/old/lentara %f\n");
        EXPECT_EQ(Get(Hive::ClassesRoot, "LENTARA.TIFF\\shell\\open", ""), "Open With Lentara");
    }
}

TEST_F(Registration, SaveSettingsWritesValuesAndTakesTiffBack) {
    // Creates the preferences with their defaults, so the values found later show what
    // SaveSettings changed.
    ASSERT_EQ(RegisterSorviaPreferences(), 1);
    // Comes before saving, so that the TIFF associations really belong to other programs when
    // SaveSettings takes them over.
    OtherHandlers();
    DisplaySettings dlg;
    dlg.m_programFolder = m_bin;
    dlg.m_nDisplayStyle = 3;
    // A negative index stands for no choice in the list of speeds.
    dlg.m_nSpeedIndex = -1;
    dlg.SaveSettings();
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(CPalometApp::kPreferencesKey), "Display_Style"), "3");
    // No speed chosen: Slide_Delay is not written.
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(CPalometApp::kPreferencesKey), "Slide_Delay"), "<none>");
    // SetDefaults changes the dialog's members; the stored values follow with the next
    // SaveSettings, as style 6 and delay 1.
    dlg.SetDefaults();
    dlg.SaveSettings();
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(CPalometApp::kPreferencesKey), "Display_Style"), "6");
    EXPECT_EQ(Get(Hive::CurrentUser, std::string(CPalometApp::kPreferencesKey), "Slide_Delay"), "1");
    for (const char* ext : {".tif", ".tiff"})
        EXPECT_EQ(Get(Hive::ClassesRoot, ext, ""), "LENTARA.TIFF") << ext;
    EXPECT_EQ(Get(Hive::CurrentUser, kTifExts, "Progid"), "LENTARA.TIFF");
    // The desktop's own default moves as well, from other.desktop to the viewer, in addition to
    // the registry entries.
    EXPECT_EQ(desktop::ReadMimeApps(MimeApps(), desktop::kDefaultApplications, "image/tiff"),
              "lentara.desktop;");
}

TEST_F(Registration, FullPageHandlerLookup) {
    std::string classId, library;
    // SetUp has already written the control's library, but without the MIME entry and the
    // extension keys no handler is found.
    EXPECT_FALSE(viewer::FindFullPageHandler("/docs/a.tif", classId, library));
    viewer::DllRegisterServer(m_bin);
    struct Case {
        const char* address;
        bool found;
    };
    // Addresses without a TIFF extension are found too, the empty one included, because they
    // depend on the class registered for the MIME type.
    const Case cases[] = {
        {"/docs/a.tif", true},
        {"/docs/a.TIFF", true},
        {"http://127.0.0.1/x?y", true},
        {"/docs/slides.sld", true},
        {"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viewer::FindFullPageHandler(c.address, classId, library), c.found) << c.address;
        // Class id and library are returned together: the id from the registration and the library
        // path that SetUp stored under that class.
        EXPECT_EQ(classId, c.found ? kOurs : "");
        EXPECT_EQ(library, c.found ? "/prefix/lib/libsorviaxf.so" : "");
    }
    // Local TIFF files need full-page viewing enabled for their extension.
    Key::Delete(Hive::ClassesRoot, kClassKey + "\\EnableFullPage\\.tif");
    // Removing one extension key affects that extension alone: .tiff has a key of its own, and the
    // web address does not need one.
    EXPECT_FALSE(viewer::FindFullPageHandler("/docs/a.tif", classId, library));
    EXPECT_TRUE(viewer::FindFullPageHandler("/docs/a.tiff", classId, library));
    EXPECT_TRUE(viewer::FindFullPageHandler("https://host/doc", classId, library));
    viewer::DllUnregisterServer();
    // Unregistering clears the class of the MIME type, so web addresses lose their handler as
    // well.
    EXPECT_FALSE(viewer::FindFullPageHandler("https://host/doc", classId, library));
}

} // namespace
