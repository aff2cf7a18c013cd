/*
 * Tests the application object: loading and saving preferences, the save folder, start-up and its
 * error boxes, component creation, moving files to the trash and the busy flag. Tests that need
 * settings first write a key with MakeKey, because the application does not create its own. They
 * then call the application and compare its members, the recorded message boxes, and the store or
 * the disk. StartUp also reports missing components, so tests that count boxes after it clear the
 * record first.
 */
#include "shell/CBrevantApp.h"

#include "testing/RecordingMainWindow.h"

#include "TestEnvironment.h"

#include "component/Component.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kKey = "Software\\Quillon\\Brevant\\Preferences";

// The complete box for a missing key. It equals kError1000Prefix plus the exit line; the prefix
// alone serves the damaged store, where details of the file stand between the two.
const std::string kError1000 =
    "Unable to  Locate Brevant Preference Settings from the Registry. \nWIN 2000/NT/XP Users should install "
    "the product as ADMIN.\nPlease Contact Tech Support  with this error number-1000\n\nExiting "
    "Brevant........";

const std::string kError1000Prefix =
    "Unable to  Locate Brevant Preference Settings from the Registry. \nWIN 2000/NT/XP Users should install "
    "the product as ADMIN.\nPlease Contact Tech Support  with this error number-1000";
const std::string kError1001Prefix =
    "Unable to  Locate Brevant Preference Settings from the Registry. \nWIN 2000/NT/XP Users should install "
    "the product as ADMIN.\nPlease Contact Tech Support  with this error number-1001";

// Built with the application's own address constant, so a changed address needs no change here.
const std::string kTiffMissing = std::string("Error Registering the Required TIFF Component. Please contact "
                                             "Brevant Technical support at ") +
                                 kBrevantSupportAddress;
const std::string kPdfMissing = std::string("Error Registering the Required PDF Component. Please contact "
                                            "Brevant Technical support at ") +
                                kBrevantSupportAddress;

// GoogleTest builds a new fixture for each test, so m_app starts fresh every time. As a member it
// is constructed after the TempEnvironment base and destroyed before it, which keeps the
// environment in place for its whole life.
class CBrevantAppTest : public TempEnvironment {
protected:
    // Can be called again on an existing key to overwrite values, as the number test does. It uses
    // EXPECT because ASSERT macros return without a value and do not compile in a function that
    // returns one.
    settings::Key MakeKey(const std::vector<std::pair<std::string, std::string>>& values) {
        settings::Key key;
        EXPECT_EQ(settings::Key::Create(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
        for (const auto& [name, value] : values)
            EXPECT_EQ(key.SetString(name, value), settings::Status::Ok);
        return key;
    }
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> texts;
        for (const auto& record : m_messages.shown)
            texts.push_back(record.text);
        return texts;
    }
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the next step.
    static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

    CBrevantApp m_app;
};

} // namespace

// Each number is stored as nonzero and each option string is different. A missing value reads as 0
// or empty, so a member that was never loaded would fail here.
TEST_F(CBrevantAppTest, LoadsEveryValueIntoItsMember) {
    MakeKey({{"Starting_Database", "2"},
             {"SD_U", "1"},
             {"S_U", "1"},
             {"V_U", "1"},
             {"SD_E", "1"},
             {"S_E", "2"},
             {"V_E", "1"},
             {"H_E", "1"},
             {"SD_D", "1"},
             {"V_D", "1"},
             {"H_D", "1"},
             {"SD_C", "1"},
             {"V_C", "1"},
             {"H_C", "1"},
             {"DL_C", "IMY-FUN-COVY"},
             {"DL_E", "IMN"},
             {"DL_U", "IMY"},
             {"DL_D", "IMY-FUN-SRY"},
             {"Version", "2.0"},
             {"Save_Dir", "/data/patents/"}});
    ASSERT_TRUE(m_app.LoadPreferences());
    EXPECT_EQ(m_app.m_strPrefsKey, kKey);
    const std::pair<int, int> numbers[] = {{m_app.m_nStarting_Database, 2},
                                           {m_app.m_nSD_U, 1},
                                           {m_app.m_nS_U, 1},
                                           {m_app.m_nV_U, 1},
                                           {m_app.m_nSD_E, 1},
                                           {m_app.m_nS_E, 2},
                                           {m_app.m_nV_E, 1},
                                           {m_app.m_nH_E, 1},
                                           {m_app.m_nSD_D, 1},
                                           {m_app.m_nV_D, 1},
                                           {m_app.m_nH_D, 1},
                                           {m_app.m_nSD_C, 1},
                                           {m_app.m_nV_C, 1},
                                           {m_app.m_nH_C, 1}};
    // The pairs carry no member names, so the index is printed instead: "number 5" is m_nS_E.
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(numbers[i].first, numbers[i].second) << "number " << i;
    EXPECT_EQ(m_app.m_strDL_C, "IMY-FUN-COVY");
    EXPECT_EQ(m_app.m_strDL_E, "IMN");
    EXPECT_EQ(m_app.m_strDL_U, "IMY");
    EXPECT_EQ(m_app.m_strDL_D, "IMY-FUN-SRY");
    // The save folder is read on its own, not with the preferences.
    EXPECT_EQ(m_app.m_strSaveDir, "");
    ASSERT_TRUE(m_app.LoadSaveDir());
    EXPECT_EQ(m_app.m_strSaveDir, "/data/patents/");
    EXPECT_TRUE(m_messages.shown.empty());
}

// Fractions are cut toward zero, so "-1.9" gives -1 and not -2. Reading stops at the first
// character that is no part of a number ("7x" gives 7), text without a number gives 0, and a value
// too large for int stops at 2147483647.
TEST_F(CBrevantAppTest, NumbersReadAsTruncatedFloatingPoint) {
    const std::pair<const char*, int> cases[] = {
        {"1.9", 1}, {"-1", -1}, {"-1.9", -1},
        {"3", 3},   {" 2", 2},  {"", 0},
        {"abc", 0}, {"7x", 7},  {"99999999999", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        // Overwrites the same value in the same key each round, so the next load has to replace
        // the number left by the round before.
        MakeKey({{"Starting_Database", text}});
        ASSERT_TRUE(m_app.LoadPreferences());
        EXPECT_EQ(m_app.m_nStarting_Database, expected) << '"' << text << '"';
    }
}

// The members get other values first, to show that loading resets them and does not just skip what
// the key lacks.
TEST_F(CBrevantAppTest, MissingValuesReadAsZeroAndEmpty) {
    m_app.m_nV_E = 5;
    m_app.m_strDL_U = "stale";
    MakeKey({});
    ASSERT_TRUE(m_app.LoadPreferences());
    EXPECT_EQ(m_app.m_nV_E, 0);
    EXPECT_EQ(m_app.m_strDL_U, "");
}

// Save_Dir must stay out of the result although the member is set, because StoreSaveDir is what
// writes it. A negative number keeps its sign.
TEST_F(CBrevantAppTest, SaveWritesNumbersThenOptionStringsInOrder) {
    MakeKey({});
    ASSERT_TRUE(m_app.LoadPreferences());
    m_app.m_nStarting_Database = 3;
    m_app.m_nS_E = 2;
    m_app.m_nH_D = 1;
    m_app.m_nSD_C = -1;
    m_app.m_strDL_E = "IMY-FUN-DESCY";
    m_app.m_strSaveDir = "/not/written/";
    ASSERT_TRUE(m_app.SavePreferences());

    settings::Key key;
    ASSERT_EQ(settings::Key::Open(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
    // The vectors are compared in order, so moving a write in SavePreferences fails this test even
    // when the values are right. The CIPO numbers (SD_C, V_C, H_C) come before the DEPATIS ones.
    const std::vector<std::pair<std::string, std::string>> expected = {{"Starting_Database", "3"},
                                                                       {"SD_U", "0"},
                                                                       {"S_U", "0"},
                                                                       {"V_U", "0"},
                                                                       {"SD_E", "0"},
                                                                       {"S_E", "2"},
                                                                       {"V_E", "0"},
                                                                       {"H_E", "0"},
                                                                       {"SD_C", "-1"},
                                                                       {"V_C", "0"},
                                                                       {"H_C", "0"},
                                                                       {"SD_D", "0"},
                                                                       {"V_D", "0"},
                                                                       {"H_D", "1"},
                                                                       {"DL_C", ""},
                                                                       {"DL_E", "IMY-FUN-DESCY"},
                                                                       {"DL_U", ""},
                                                                       {"DL_D", ""}};
    EXPECT_EQ(key.Values(), expected);
}

// Saving must open the key and not create it; otherwise a removed key would come back holding only
// what this save wrote.
TEST_F(CBrevantAppTest, SaveToVanishedKeyIsReportedAndCreatesNothing) {
    MakeKey({});
    ASSERT_TRUE(m_app.LoadPreferences());
    ASSERT_EQ(settings::Key::Delete(settings::Hive::CurrentUser, kKey), settings::Status::Ok);
    EXPECT_FALSE(m_app.SavePreferences());
    ASSERT_EQ(m_messages.shown.size(), 1u);
    // Only this sentence is looked for, which leaves the rest of the message free to change.
    EXPECT_NE(m_messages.shown[0].text.find("Unable to save the Brevant Preference Settings."),
              std::string::npos);
    settings::Key key;
    EXPECT_EQ(settings::Key::Open(settings::Hive::CurrentUser, kKey, key), settings::Status::NotFound);
}

// The callback given to Run stands where the main window would be created. It must not be reached
// when the preferences cannot be loaded, and the exit code must tell the caller of the failure.
TEST_F(CBrevantAppTest, MissingKeyEndsStartUpWithError1000) {
    bool windowCreated = false;
    const int rc = m_app.Run([&](CBrevantApp&) {
        windowCreated = true;
        return 0;
    });
    EXPECT_EQ(rc, CBrevantApp::kStartUpFailedExitCode);
    EXPECT_NE(rc, 0);
    EXPECT_FALSE(windowCreated);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{kError1000});
    EXPECT_EQ(m_messages.shown[0].caption, "Brevant");
    EXPECT_EQ(m_messages.shown[0].buttons, desktop::Buttons::Ok);
    // The program never creates its own key.
    settings::Key key;
    EXPECT_EQ(settings::Key::Open(settings::Hive::CurrentUser, kKey, key), settings::Status::NotFound);
}

// A failed re-read must leave m_strSaveDir as it was, because the running program goes on using
// it.
TEST_F(CBrevantAppTest, VanishedKeyKeepsTheOldSaveFolderWithError1001) {
    MakeKey({{"Save_Dir", "/first/"}});
    ASSERT_TRUE(m_app.StartUp());
    ASSERT_EQ(settings::Key::Delete(settings::Hive::CurrentUser, kKey), settings::Status::Ok);
    // Drops the boxes StartUp showed for the two components that are not registered here, so only
    // those of the re-read are compared.
    m_messages.shown.clear();
    // Set Save Dir and the office pages re-read the folder this way.
    EXPECT_FALSE(m_app.LoadSaveDir());
    EXPECT_EQ(m_app.m_strSaveDir, "/first/");
    // Error 1001, once, and no announcement of an exit that does not come.
    EXPECT_EQ(ShownTexts(),
              std::vector<std::string>{kError1001Prefix +
                                       "\n\nBrevant goes on with the save folder it has: /first/"});
    // The program still runs: a later read after the key is back succeeds.
    MakeKey({{"Save_Dir", "/second/"}});
    EXPECT_TRUE(m_app.LoadSaveDir());
    EXPECT_EQ(m_app.m_strSaveDir, "/second/");
}

// Covers one extra line end, two extra line ends, and a file whose last character, the final line
// end, is gone.
TEST_F(CBrevantAppTest, EditorLeftoversInTheStoreStillStart) {
    MakeKey({{"Save_Dir", "/s/"}, {"Starting_Database", "2"}});
    const fs::path hive = settings::HiveFile(settings::Hive::CurrentUser);
    const std::string good = testsupport::ReadFile(hive);
    for (const std::string& text : {good + "\n", good + "\n\n", good.substr(0, good.size() - 1)}) {
        testsupport::WriteFile(hive, text);
        // A new object each round, since a used one would still hold the values of the round
        // before and could hide a failed load.
        CBrevantApp app;
        ASSERT_TRUE(app.StartUp());
        EXPECT_EQ(app.m_nStarting_Database, 2);
        EXPECT_EQ(app.m_strSaveDir, "/s/");
        app.ShutDown();
    }
}

// The same damage is met in two situations: at start-up it ends the program, on a re-read it does
// not. Both must name the place of the damage in the box and on standard error.
TEST_F(CBrevantAppTest, DamagedStoreNamesFileAndLineInTheBoxAndOnStandardError) {
    MakeKey({{"Save_Dir", "/first/"}});
    const fs::path hive = settings::HiveFile(settings::Hive::CurrentUser);
    const std::string good = testsupport::ReadFile(hive);
    const int endLine = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    const std::string damaged = good + "stray text\n";
    // Ends at the colon because the description of the error follows it, and that wording is not
    // fixed here.
    const std::string where = hive.string() + " (line " + std::to_string(endLine + 1) + ":";

    struct Case {
        const char* label;
        bool started; // damaged while the program runs (a re-read) rather than at start
        std::string prefix;
    };
    const Case cases[] = {
        {"at start-up: error 1000, the program ends", false, kError1000Prefix},
        {"on a re-read: error 1001, the program goes on", true, kError1001Prefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts the good file back, since the round before left the damaged one and the second case
        // has to start up properly first.
        testsupport::WriteFile(hive, good);
        CBrevantApp app;
        if (c.started) {
            ASSERT_TRUE(app.StartUp());
        }
        testsupport::WriteFile(hive, damaged);
        // Removes the boxes of the earlier round and of this round's StartUp; the check for
        // exactly one box depends on it.
        m_messages.shown.clear();
        ::testing::internal::CaptureStderr();
        const bool ok = c.started ? app.LoadSaveDir() : app.StartUp();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        // One box also means that a failed start-up stops before it looks for the components,
        // which would add boxes of their own.
        ASSERT_EQ(m_messages.shown.size(), 1u);
        const std::string& text = m_messages.shown[0].text;
        // rfind with position 0 can match only at the very beginning, so this tests that the text
        // starts with the prefix.
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        EXPECT_NE(text.find(where), std::string::npos) << text;
        EXPECT_NE(err.find(where), std::string::npos) << err;
        // Compares two truth values: the exit line must be there at start-up and must be absent on
        // a re-read.
        EXPECT_EQ(text.find("Exiting Brevant") != std::string::npos, !c.started) << text;
        if (c.started) {
            EXPECT_EQ(app.m_strSaveDir, "/first/");
        }
        // The damaged file is left exactly as it was.
        EXPECT_EQ(testsupport::ReadFile(hive), damaged);
        app.ShutDown();
    }
}

TEST_F(CBrevantAppTest, MissingComponentsAreReportedAndStartUpGoesOn) {
    MakeKey({{"Save_Dir", "/s/"}});
    // Starts at -1 so that 0 proves the callback ran; the return value of Run alone would not show
    // it.
    int exitCode = -1;
    const int rc = m_app.Run([&](CBrevantApp& app) {
        exitCode = 0;
        EXPECT_FALSE(app.m_imageComponent.IsCreated());
        EXPECT_FALSE(app.m_pdfComponent.IsCreated());
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(exitCode, 0);
    // The order counts: TIFF is reported before PDF. The extra parentheses keep the macro from
    // splitting the list at its comma.
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{kTiffMissing, kPdfMissing}));
}

// The two components are independent: the missing TIFF one neither stops the PDF one nor ends
// start-up. ShutDown must release what StartUp created.
TEST_F(CBrevantAppTest, OneMissingComponentIsReportedTheOtherIsCreated) {
    MakeKey({{"Save_Dir", "/s/"}});
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(FAKE_PDF_COMPONENT, &error), 0) << error;
    ASSERT_TRUE(m_app.StartUp());
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{kTiffMissing});
    EXPECT_TRUE(m_app.m_pdfComponent.IsCreated());
    EXPECT_FALSE(m_app.m_imageComponent.IsCreated());
    m_app.ShutDown();
    EXPECT_FALSE(m_app.m_pdfComponent.IsCreated());
}

// The entries lead from the program name to a class id and from there to a library path, and only
// the last step fails. Being registered is therefore not enough to count as present.
TEST_F(CBrevantAppTest, ComponentWhoseLibraryIsGoneIsReported) {
    // Registered by an installation whose library was removed since.
    settings::Key key;
    ASSERT_EQ(settings::Key::Create(settings::Hive::ClassesRoot, "iSED.QuickPDF\\CLSID", key),
              settings::Status::Ok);
    ASSERT_EQ(key.SetString("", "{0000}"), settings::Status::Ok);
    settings::Key server;
    ASSERT_EQ(settings::Key::Create(settings::Hive::ClassesRoot, "CLSID\\{0000}\\InprocServer32", server),
              settings::Status::Ok);
    ASSERT_EQ(server.SetString("", (m_root / "gone.so").string()), settings::Status::Ok);
    // Called directly instead of through StartUp, so no preferences key is needed and no TIFF box
    // appears.
    EXPECT_FALSE(m_app.CreatePdfComponent());
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{kPdfMissing});
}

// Four names each miss the mask in one way: no "--", another extension, a longer number, and a
// character in front. The folder and the link match by name and must be left out because of what
// they are.
TEST_F(CBrevantAppTest, DeleteFilesTrashesOnlyRegularFilesMatchingTheMask) {
    const fs::path folder = m_root / "EPO" / "EP1234567";
    fs::create_directories(folder);
    for (const char* name : {"EP1234567--1.pdf", "EP1234567--2.pdf", "EP1234567.pdf", "EP1234567--1.tif",
                             "EP12345678--1.pdf", "xEP1234567--1.pdf"})
        Touch(folder / name);
    fs::create_directory(folder / "EP1234567--dir.pdf");
    Touch(m_root / "outside.pdf");
    fs::create_symlink(m_root / "outside.pdf", folder / "EP1234567--link.pdf");

    EXPECT_EQ(m_app.DeleteFiles(folder.string() + "/EP1234567--*.pdf"), 2);
    EXPECT_FALSE(fs::exists(folder / "EP1234567--1.pdf"));
    EXPECT_FALSE(fs::exists(folder / "EP1234567--2.pdf"));
    // symlink_status looks at the link itself; plain exists would follow it and tell only whether
    // the target is there.
    for (const char* name : {"EP1234567.pdf", "EP1234567--1.tif", "EP12345678--1.pdf", "xEP1234567--1.pdf",
                             "EP1234567--dir.pdf", "EP1234567--link.pdf"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder / name))) << name;
    EXPECT_TRUE(fs::exists(m_root / "outside.pdf"));
    // They went to the trash, not away for good.
    EXPECT_TRUE(fs::exists(m_root / "data" / "Trash" / "files" / "EP1234567--1.pdf"));
}

// Each refused mask returns 0. The two files are ones that several of these masks would reach if
// they were expanded, so their survival shows that nothing was matched.
TEST_F(CBrevantAppTest, DeleteFilesRefusesMasksItCannotMatchSafely) {
    const fs::path folder = m_root / "P";
    fs::create_directories(folder);
    Touch(folder / "A--1.pdf");
    Touch(folder / "A--2.pdf");
    const std::string masks[] = {
        folder.string() + "/A--1.pdf",   // no wildcard
        folder.string() + "/A--?.pdf",   // other wildcards
        folder.string() + "/A*--*.pdf",  // more than one "*"
        m_root.string() + "/*/A--*.pdf", // a wildcard in the folder part
        "A--*.pdf",                      // no folder
    };
    for (const std::string& mask : masks)
        EXPECT_EQ(m_app.DeleteFiles(mask), 0) << mask;
    EXPECT_TRUE(fs::exists(folder / "A--1.pdf"));
    EXPECT_TRUE(fs::exists(folder / "A--2.pdf"));
}

TEST_F(CBrevantAppTest, DeleteFilesWithLongMaskTouchesNothingOutsideItsFolder) {
    // A mask past 259 characters whose first 259 would end inside the folder name: cutting it
    // there would have matched the parent folder's files.
    fs::path folder = m_root;
    // Each round adds 41 characters, the separator included. A root of 30 characters grows to 276
    // in six rounds, and the loop ends at 290 at the most.
    while (folder.string().size() < 250)
        folder /= std::string(40, 'd');
    const std::string number = "US7000000";
    const fs::path patent = folder / (number + std::string(30, 'x'));
    fs::create_directories(patent);
    Touch(folder / "sibling.tif");
    Touch(patent / (number + "--1.tif"));
    const std::string mask = patent.string() + "/" + number + "--*.tif";
    // Guards the test itself: with a shorter mask it would pass without trying the long case.
    ASSERT_GT(mask.size(), 259u);
    EXPECT_EQ(m_app.DeleteFiles(mask), 1);
    EXPECT_TRUE(fs::exists(folder / "sibling.tif"));
    EXPECT_FALSE(fs::exists(patent / (number + "--1.tif")));
}

TEST_F(CBrevantAppTest, StoreSaveDirAddsOneClosingSlashAndLeavesTheMemberAlone) {
    MakeKey({{"Save_Dir", "/old/"}});
    ASSERT_TRUE(m_app.StartUp());
    const std::pair<const char*, const char*> cases[] = {{"/new/place", "/new/place/"}, {"/", "/"}};
    for (const auto& [chosen, stored] : cases) {
        // Reset each round, so the 1 checked below has to come from this call.
        m_app.m_bSaveDirChanged = 0;
        EXPECT_TRUE(m_app.StoreSaveDir(chosen));
        EXPECT_EQ(m_app.m_bSaveDirChanged, 1);
        EXPECT_EQ(m_app.m_strSaveDir, "/old/");
        // A second application reads the folder from the store, because m_app keeps "/old/" in its
        // member. The root folder "/" must not become "//".
        CBrevantApp fresh;
        ASSERT_TRUE(fresh.LoadSaveDir());
        EXPECT_EQ(fresh.m_strSaveDir, stored);
    }
}

TEST_F(CBrevantAppTest, BusyFlagReachesTheMainWindow) {
    RecordingMainWindow window;
    m_app.SetBusy(true); // no window yet: only the flag
    EXPECT_EQ(m_app.m_bBusy, 1);
    m_app.m_pMainDlg = &window;
    m_app.SetBusy(true);
    EXPECT_TRUE(window.busy);
    m_app.SetBusy(false);
    EXPECT_EQ(m_app.m_bBusy, 0);
    EXPECT_FALSE(window.busy);
}

// Both calls need the key name found by loading and must fail without it, each with its own box,
// even though the key exists.
TEST_F(CBrevantAppTest, NothingIsWrittenBeforeThePreferencesWereLoaded) {
    MakeKey({});
    EXPECT_FALSE(m_app.SavePreferences());
    EXPECT_FALSE(m_app.StoreSaveDir("/x"));
    // StoreSaveDir sets this flag even when the store fails, so it does not prove that a folder
    // was written.
    EXPECT_EQ(m_app.m_bSaveDirChanged, 1);
    EXPECT_EQ(m_messages.shown.size(), 2u);
    settings::Key key;
    ASSERT_EQ(settings::Key::Open(settings::Hive::CurrentUser, kKey, key), settings::Status::Ok);
    EXPECT_TRUE(key.Values().empty());
}
