/*
 * Checks the settings store from two sides: through Key calls, and through the bytes of the hive
 * files those calls leave on disk. The fixture gives each store test its own root, and Put and Get
 * open a fresh Key on every call, so what Get returns has come back through the store and not from
 * a Key the test still holds. Tests that need the snapshot of an open Key hold one themselves.
 * Damage tests take a good hive, overwrite it with altered text and expect a status, a message and
 * an untouched file. Two plain tests at the end cover the number readers, which use no hive.
 */
#include "settings/SettingsStore.h"

#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using settings::Hive;
using settings::Key;
using settings::Status;

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Every test gets its own settings root.
class SettingsStore : public testsupport::SettingsRootTest {
protected:
    // Writes one value, creating its key.
    static void Put(std::string_view path, std::string_view name, std::string_view value) {
        Key key;
        // ASSERT_EQ returns from the enclosing function, which must be void, so a failure here
        // leaves Put but not the test that called it.
        ASSERT_EQ(Key::Create(Hive::CurrentUser, path, key), Status::Ok);
        ASSERT_EQ(key.SetString(name, value), Status::Ok);
    }
    static std::string Get(std::string_view path, std::string_view name) {
        Key key;
        // The marker strings keep a missing key, a missing value and a stored empty value apart in
        // one returned string. Get returns a value, so it cannot use ASSERT_EQ itself.
        if (Key::Open(Hive::CurrentUser, path, key) != Status::Ok)
            return "<no key>";
        std::string value;
        if (key.GetString(name, value) != Status::Ok)
            return "<no value>";
        return value;
    }
};

TEST_F(SettingsStore, RootFollowsTheEnvironment) {
    // The override folder is used as it stands, while the XDG fallback below gets a "patent-suite"
    // subfolder. The environment changes within one process here, so the root has to be worked out
    // again on each call and not cached.
    EXPECT_EQ(settings::SettingsRoot(), m_root);
    EXPECT_EQ(settings::HiveFile(Hive::CurrentUser).parent_path(), m_root);
    EXPECT_NE(settings::HiveFile(Hive::CurrentUser), settings::HiveFile(Hive::LocalMachine));
    EXPECT_NE(settings::HiveFile(Hive::LocalMachine), settings::HiveFile(Hive::ClassesRoot));

    ::unsetenv("SUITE_SETTINGS_DIR");
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-config-for-test", 1);
    EXPECT_EQ(settings::SettingsRoot(), fs::path("/tmp/xdg-config-for-test/patent-suite"));
}

TEST_F(SettingsStore, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
    Put("Software\\Palomet\\SorviaX\\Preferences", "PlayBackCheck", "Yes");
    Put("SOFTWARE\\palomet\\SORVIAX\\preferences", "PlaybackCheck", "No");

    // The second Put differs in case in both the path and the value name, yet must land on the
    // first entry. The value becomes "No" while the listing still shows "PlayBackCheck" and
    // "SorviaX", the spellings that created them.
    EXPECT_EQ(Get("software\\PALOMET\\sorviax\\Preferences", "PLAYBACKCHECK"), "No");
    Key key;
    ASSERT_EQ(Key::Open(Hive::CurrentUser, "Software\\Palomet", key), Status::Ok);
    EXPECT_EQ(key.Subkeys(), std::vector<std::string>{"SorviaX"});
    ASSERT_EQ(Key::Open(Hive::CurrentUser, "Software\\Palomet\\SorviaX\\Preferences", key), Status::Ok);
    const auto values = key.Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, "PlayBackCheck");
    EXPECT_EQ(values[0].second, "No");
}

TEST_F(SettingsStore, MissingKeyStaysMissingAfterARead) {
    Key key;
    EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software\\Quillon\\Brevant\\Preferences", key), Status::NotFound);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(fs::exists(settings::HiveFile(Hive::CurrentUser))) << "reading must not create the hive";

    Put("Software\\Quillon", "Other", "1");
    // The first half of the test covers a hive with no file; this half covers a hive that exists
    // but lacks the key. Comparing the whole file before and after shows that failed opens add
    // neither the key nor its missing parent "Brevant".
    const std::string before = ReadFile(settings::HiveFile(Hive::CurrentUser));
    EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software\\Quillon\\Brevant\\Preferences", key), Status::NotFound);
    EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software\\Quillon\\Brevant", key), Status::NotFound);
    EXPECT_EQ(ReadFile(settings::HiveFile(Hive::CurrentUser)), before);

    ASSERT_EQ(Key::Open(Hive::CurrentUser, "Software\\Quillon", key), Status::Ok);
    // The output starts non-empty to prove that a NotFound read clears it, so a caller that
    // ignores the status gets "" and not an older value.
    std::string value = "stale";
    EXPECT_EQ(key.GetString("Missing", value), Status::NotFound);
    EXPECT_EQ(value, "");
}

TEST_F(SettingsStore, AnyByteSurvivesInNamesAndValues) {
    struct Case {
        const char* label;
        std::string name;
        std::string value;
    };
    // The strings with a NUL pass their length explicitly, since construction from a plain literal
    // would stop at the first zero byte. The literal before "e" is split because a hex escape
    // takes every hex digit that follows, so \x9f and e would merge. "%41%%0A%" must come back as
    // those eight characters and not be decoded on reading.
    const Case cases[] = {
        {"empty name is the default value", "", "LENTARA.TIFF"},
        {"newlines", "multi\nline", "first\nsecond\r\nthird\n"},
        {"equals and backslash", "a=b\\c", "C:\\Program Files\\x=1"},
        {"escape character itself", "100%", "%41%%0A%"},
        {"tab separator", "tab\there", "\tleading and trailing\t"},
        {"NUL and control bytes", std::string("nul\0in", 6), std::string("\0\x01\x1f\x7f", 4)},
        {"non-ASCII bytes",
         "Gr\xc3\xb6\xc3\x9f"
         "e",
         "\xff\xfe invalid UTF-8 \x80"},
        {"record-like text", "V", "K\tSoftware\nend\n"},
        {"empty value", "Empty", ""},
    };
    // All the values go into one key before any is read back, so a name or value that broke the
    // record format would also show up as damage to its neighbours.
    for (const auto& c : cases)
        Put("MIME\\DataBase\\Content Type\\image/tiff", c.name, c.value);
    for (const auto& c : cases)
        EXPECT_EQ(Get("mime\\database\\content type\\IMAGE/TIFF", c.name), c.value) << c.label;

    Key key;
    ASSERT_EQ(Key::Open(Hive::CurrentUser, "MIME\\DataBase\\Content Type", key), Status::Ok);
    EXPECT_EQ(key.Subkeys(), std::vector<std::string>{"image/tiff"});
    ASSERT_EQ(Key::Open(Hive::CurrentUser, "MIME\\DataBase\\Content Type\\image/tiff", key), Status::Ok);
    const auto values = key.Values();
    // This must be an ASSERT: the loop below indexes cases by the number of values found, and a
    // surplus value would read past the array.
    ASSERT_EQ(values.size(), std::size(cases));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i].first, cases[i].name) << "values keep the order they were written in";
}

TEST_F(SettingsStore, HivesAreSeparate) {
    Key key;
    ASSERT_EQ(Key::Create(Hive::ClassesRoot, ".tif", key), Status::Ok);
    ASSERT_EQ(key.SetString("", "LENTARA.TIFF"), Status::Ok);
    // The same path is looked up in each hive after being created in one, so a lookup that fell
    // through to another hive would return Ok here.
    EXPECT_EQ(Key::Open(Hive::CurrentUser, ".tif", key), Status::NotFound);
    EXPECT_EQ(Key::Open(Hive::LocalMachine, ".tif", key), Status::NotFound);
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, ".TIF", key), Status::Ok);
}

TEST_F(SettingsStore, CreateMakesParentsAndDeleteRemovesTheSubtree) {
    Key key;
    ASSERT_EQ(Key::Create(Hive::ClassesRoot, "LENTARA.TIFF\\shell\\open\\command", key), Status::Ok);
    EXPECT_EQ(key.Path(), "LENTARA.TIFF\\shell\\open\\command");
    ASSERT_EQ(key.SetString("", "\"/usr/bin/lentara\" \"%1\""), Status::Ok);
    ASSERT_EQ(Key::Create(Hive::ClassesRoot, "LENTARA.TIFF\\DefaultIcon", key), Status::Ok);
    // This sibling has the deleted key's name as a text prefix. A delete that compared path text
    // without looking at the separator would take it along.
    ASSERT_EQ(Key::Create(Hive::ClassesRoot, "LENTARA.TIFFX", key), Status::Ok);

    ASSERT_EQ(Key::Open(Hive::ClassesRoot, "LENTARA.TIFF", key), Status::Ok);
    // Subkeys gives direct children in creation order, "shell" before "DefaultIcon", and leaves
    // out the deeper "open" and "command". The default value was set on "command", so this parent
    // has no values of its own.
    EXPECT_EQ(key.Subkeys(), (std::vector<std::string>{"shell", "DefaultIcon"}));
    EXPECT_TRUE(key.Values().empty());

    // Separators at the ends or doubled are ignored.
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, "\\LENTARA.TIFF\\\\shell\\", key), Status::Ok);
    EXPECT_EQ(key.Path(), "LENTARA.TIFF\\shell");

    EXPECT_EQ(Key::Delete(Hive::ClassesRoot, "lentara.tiff"), Status::Ok);
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, "LENTARA.TIFF\\shell\\open\\command", key), Status::NotFound);
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, "LENTARA.TIFF", key), Status::NotFound);
    EXPECT_EQ(Key::Open(Hive::ClassesRoot, "LENTARA.TIFFX", key), Status::Ok) << "only the named key goes";

    EXPECT_EQ(Key::Delete(Hive::ClassesRoot, "LENTARA.TIFF"), Status::NotFound);
    EXPECT_EQ(Key::Delete(Hive::ClassesRoot, "No\\Such\\Key"), Status::NotFound);
    // A path made of separators has no components and so names the hive itself. Deleting that is a
    // caller's mistake and throws, while a missing key is an ordinary NotFound.
    EXPECT_THROW(Key::Delete(Hive::ClassesRoot, "\\"), std::logic_error);
}

TEST_F(SettingsStore, DeleteValueRemovesOnlyThatValue) {
    Put(".tif", "Content Type", "image/tiff");
    Put(".tif", "Lentara_DEFAULT", "other.viewer");
    Key key;
    ASSERT_EQ(Key::Open(Hive::CurrentUser, ".tif", key), Status::Ok);
    // The name is matched without regard to case, so the stored "Lentara_DEFAULT" goes. The second
    // delete, with the original spelling, then finds nothing.
    EXPECT_EQ(key.DeleteValue("LENTARA_default"), Status::Ok);
    EXPECT_EQ(key.DeleteValue("Lentara_DEFAULT"), Status::NotFound);
    std::string value;
    EXPECT_EQ(key.GetString("Lentara_DEFAULT", value), Status::NotFound) << "the snapshot follows own writes";
    EXPECT_EQ(Get(".tif", "Lentara_DEFAULT"), "<no value>");
    EXPECT_EQ(Get(".tif", "Content Type"), "image/tiff");
}

TEST_F(SettingsStore, OpenKeySeesOtherWritesOnlyAfterRefresh) {
    Put("Software\\Palomet\\Lentara\\Preferences", "F_TIFF", "Yes");
    Key reader;
    ASSERT_EQ(Key::Open(Hive::CurrentUser, "Software\\Palomet\\Lentara\\Preferences", reader), Status::Ok);
    Put("Software\\Palomet\\Lentara\\Preferences", "F_TIFF", "No");

    std::string value;
    ASSERT_EQ(reader.GetString("F_TIFF", value), Status::Ok);
    // The reader still holds the snapshot taken when it was opened, although the file already says
    // "No". Code that keeps a Key open must call Refresh to see what others wrote.
    EXPECT_EQ(value, "Yes");
    ASSERT_EQ(reader.Refresh(), Status::Ok);
    ASSERT_EQ(reader.GetString("F_TIFF", value), Status::Ok);
    EXPECT_EQ(value, "No");

    // A write through a key opened earlier keeps the values others wrote since.
    Put("Software\\Palomet\\Lentara\\Preferences", "SorviaX", "Yes");
    // The reader last refreshed before "SorviaX" was written, so its snapshot lacks that value.
    // SetString therefore has to apply its one change to the hive's current content; writing the
    // snapshot back would drop "SorviaX".
    ASSERT_EQ(reader.SetString("Initial_Check", "Yes"), Status::Ok);
    EXPECT_EQ(Get("Software\\Palomet\\Lentara\\Preferences", "SorviaX"), "Yes");

    ASSERT_EQ(Key::Delete(Hive::CurrentUser, "Software\\Palomet"), Status::Ok);
    // The key disappeared with its ancestor "Software\Palomet", and an open Key learns of it on
    // Refresh.
    EXPECT_EQ(reader.Refresh(), Status::NotFound);
}

TEST_F(SettingsStore, TwoProcessesWritingAtOnceLoseNoValue) {
    constexpr int kWrites = 300;
    // Both writers share one key, so every write rewrites the other writer's values too.
    auto writer = [](const char* prefix) {
        // Runs in a forked child and never returns: _exit ends the process without the parent's
        // exit handlers or the test framework's teardown, which would otherwise run a second time
        // in the child. Each child creates its own Key after the fork, so the two share no Key
        // object, just the hive on disk.
        Key key;
        if (Key::Create(Hive::CurrentUser, "Software\\Shared", key) != Status::Ok)
            ::_exit(2);
        for (int i = 0; i < kWrites; ++i)
            if (key.SetString(prefix + std::to_string(i), std::to_string(i * 7)) != Status::Ok)
                ::_exit(3);
        ::_exit(0);
    };
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0)
        writer("a");
    pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0)
        writer("b");
    // This process reads all the while: it must never see a half-written hive.
    int reads = 0;
    for (;; ++reads) {
        Key key;
        Status status = Key::Open(Hive::CurrentUser, "Software\\Shared", key);
        // NotFound is allowed because the reader may get here before either child has created the
        // key. Damaged would mean that a partly written file was visible.
        ASSERT_TRUE(status == Status::Ok || status == Status::NotFound) << settings::Describe(status);
        if (::waitpid(first, nullptr, WNOHANG) != 0)
            break;
    }
    int firstStatus = 0;
    int secondStatus = 0;
    ::waitpid(first, &firstStatus, 0);
    ::waitpid(second, &secondStatus, 0);
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);

    Key key;
    ASSERT_EQ(Key::Open(Hive::CurrentUser, "Software\\Shared", key), Status::Ok);
    // Each child writes 300 names under its own prefix, so 600 values must remain. An unlocked
    // read, change and write would let one child overwrite the other's latest value and leave
    // fewer. The loop then checks the contents: both a10 and b10 must hold "70".
    EXPECT_EQ(key.Values().size(), 2u * kWrites);
    for (int i = 0; i < kWrites; ++i) {
        std::string value;
        EXPECT_EQ(key.GetString("a" + std::to_string(i), value), Status::Ok) << i;
        EXPECT_EQ(value, std::to_string(i * 7));
        EXPECT_EQ(key.GetString("b" + std::to_string(i), value), Status::Ok) << i;
        EXPECT_EQ(value, std::to_string(i * 7));
    }
}

TEST_F(SettingsStore, TornWriteLeavesTheHiveWhole) {
    Put("Software\\Quillon\\Brevant\\Preferences", "Save_Dir", "/home/user/Patents");
    const fs::path hive = settings::HiveFile(Hive::CurrentUser);
    const std::string before = ReadFile(hive);
    // A writer that died mid-write leaves its temporary file behind, cut short.
    fs::path temporary = hive;
    // += appends to the file name itself, giving the hive's full name plus ".tmp" in the same
    // folder; /= would have made a path below it.
    temporary += ".tmp";
    WriteFile(temporary, before.substr(0, before.size() / 2));

    EXPECT_EQ(ReadFile(hive), before);
    EXPECT_EQ(Get("Software\\Quillon\\Brevant\\Preferences", "Save_Dir"), "/home/user/Patents");
    // A new write has to succeed with the leftover lying there, and must build on the hive's
    // content and not on the half file.
    Put("Software\\Quillon\\Brevant\\Preferences", "Version", "3.1");
    EXPECT_EQ(Get("Software\\Quillon\\Brevant\\Preferences", "Save_Dir"), "/home/user/Patents");
    EXPECT_EQ(Get("Software\\Quillon\\Brevant\\Preferences", "Version"), "3.1");
}

// Replaces the last four characters of a good hive, which must be "end\n", with a key record of
// 100,000 one-letter components and a new end marker. The record takes the old marker's line,
// which is why its damage is expected on endLine.
static std::string DeepKeyHive(const std::string& good) {
    std::string path;
    for (int i = 0; i < 100000; ++i)
        path += "k\\";
    return good.substr(0, good.size() - 4) + "K\t" + path + "\nend\n";
}

TEST_F(SettingsStore, DamagedHiveIsReportedAndLeftAlone) {
    Put("Software\\Quillon\\Brevant\\Preferences", "Save_Dir", "/data");
    const fs::path hive = settings::HiveFile(Hive::CurrentUser);
    const std::string good = ReadFile(hive);
    // The cases below cut the text by counting back from its end, so the test stops here if the
    // marker is not the last four bytes.
    ASSERT_EQ(good.substr(good.size() - 4), "end\n");

    // The line each damage is reported on: the end marker's line of the good file, or the
    // line where a file that lost its end marker stops.
    const int endLine = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    const std::string body = good.substr(0, good.size() - 4);
    struct Case {
        const char* label;
        std::string text;
        int line;
    };
    // With a good file of N lines, endLine is N. Dropping "end\n" leaves N - 1 lines, and a record
    // appended there is line N. Cutting six characters also removes the previous line break and
    // one character of the last record, so that file stops inside line N - 1. Text after the
    // marker starts at N + 1, and two blank lines push "stray" to N + 3.
    const Case cases[] = {
        {"empty file", "", 1},
        {"foreign file", "[Software\\Quillon]\nSave_Dir=/data\n", 1},
        {"cut short before the end marker", body, endLine - 1},
        {"cut short inside a line", good.substr(0, good.size() - 6), endLine - 1},
        {"bad escape", body + "V\tname\t%G1\nend\n", endLine},
        {"escape cut at the end of a field", body + "V\tname\tab%4\nend\n", endLine},
        {"unknown record", body + "X\tsomething\nend\n", endLine},
        {"value without a value field", body + "V\tname\nend\n", endLine},
        {"text after the end marker", good + "V\tname\tvalue\n", endLine + 1},
        {"text after blank lines after the end marker", good + "\n\nstray\n", endLine + 3},
        {"blank line inside the records", body + "\nend\n", endLine},
        {"raw control byte", body + "V\tname\ta\rb\nend\n", endLine},
        // Deep enough to exhaust the stack if the tree were built and freed recursively.
        {"key path nested past any sensible depth", DeepKeyHive(good), endLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(hive, c.text);
        Key key;
        EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software", key), Status::Damaged);
        // Describe receives just the status, yet its text names the file and line, so those
        // details come from the failure the store met last. Ask for the text straight after the
        // failing call, before other store calls.
        const std::string text = settings::Describe(Status::Damaged);
        EXPECT_NE(text.find(hive.string()), std::string::npos) << text;
        EXPECT_NE(text.find("damaged"), std::string::npos) << text;
        EXPECT_NE(text.find("line " + std::to_string(c.line) + ":"), std::string::npos) << text;
        // Writes refuse too, rather than replacing the damaged file with an empty hive.
        EXPECT_EQ(Key::Create(Hive::CurrentUser, "Software\\New", key), Status::Damaged);
        EXPECT_EQ(Key::Delete(Hive::CurrentUser, "Software"), Status::Damaged);
        EXPECT_EQ(ReadFile(hive), c.text);
    }
    // Other hives are unaffected.
    Key key;
    EXPECT_EQ(Key::Create(Hive::LocalMachine, "SOFTWARE", key), Status::Ok);
}

TEST_F(SettingsStore, EditorLeftoversAfterTheEndMarkerRead) {
    Put("Software\\Quillon\\Brevant\\Preferences", "Save_Dir", "/data");
    const fs::path hive = settings::HiveFile(Hive::CurrentUser);
    const std::string good = ReadFile(hive);
    // Removes the final line break, leaving "end" as the file's last characters; the marker has to
    // be recognised there too.
    const std::string noNewline = good.substr(0, good.size() - 1);
    const std::pair<const char*, std::string> cases[] = {
        {"one blank line", good + "\n"},
        {"several blank lines, blanks and a carriage return", good + "\n  \n\t\r\n\n"},
        {"no final newline", noNewline},
        {"no final newline on a blank line", good + "\n "},
    };
    // Each round overwrites the hive with the good text plus its own ending, so the "Version"
    // written by an earlier round is gone and the rounds do not depend on each other.
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        WriteFile(hive, text);
        EXPECT_EQ(Get("Software\\Quillon\\Brevant\\Preferences", "Save_Dir"), "/data");
        // The next write stores the hive in its own form again.
        Put("Software\\Quillon\\Brevant\\Preferences", "Version", "3.1");
        EXPECT_EQ(Get("Software\\Quillon\\Brevant\\Preferences", "Save_Dir"), "/data");
        EXPECT_EQ(ReadFile(hive).substr(ReadFile(hive).size() - 4), "end\n");
    }
}

TEST_F(SettingsStore, UnwritableRootIsAnIoError) {
    // A regular file where the settings folder should be.
    const fs::path blocker = m_root / "not-a-folder";
    WriteFile(blocker, "x");
    ::setenv("SUITE_SETTINGS_DIR", (blocker / "settings").c_str(), 1);
    Key key;
    // The root now lies below a regular file and cannot exist. Reading treats that like a hive
    // never written, while Create has to make the folder and fails, with the path in the message.
    EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software", key), Status::NotFound);
    EXPECT_EQ(Key::Create(Hive::CurrentUser, "Software", key), Status::IoError);
    EXPECT_NE(settings::Describe(Status::IoError).find(blocker.string()), std::string::npos)
        << settings::Describe(Status::IoError);
}

TEST_F(SettingsStore, KeyNestedTooDeepIsRefusedAndTheHiveKeepsReading) {
    Put("Software", "Kept", "1");
    std::string deep = "Software";
    for (int i = 0; i < 600; ++i)
        deep += "\\Level";
    Key key;
    // The path has 601 components. Create refuses it as a whole: the Key stays unopened and not
    // even the first "Level" is kept. Storing it could leave a hive that the reader rejects for
    // its depth, losing access to "Kept" as well.
    EXPECT_EQ(Key::Create(Hive::CurrentUser, deep, key), Status::IoError);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(Get("Software", "Kept"), "1");
    EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software\\Level", key), Status::NotFound);
}

TEST_F(SettingsStore, UnopenedKeyIsAProgrammingError) {
    Key key;
    std::string value;
    // A default-constructed Key refers to no key, so using it throws and does not return a Status,
    // which is kept for conditions that can arise at run time.
    EXPECT_THROW(key.GetString("x", value), std::logic_error);
    EXPECT_THROW(key.SetString("x", "y"), std::logic_error);
    EXPECT_THROW(key.Refresh(), std::logic_error);
}

TEST(ReadLeadingInteger, TakesTheLeadingNumberAndIgnoresTheRest) {
    struct Case {
        std::string_view text;
        long expected;
    };
    // Leading blanks and one sign are skipped, but a digit must follow the sign at once, so "- 5"
    // gives 0. "0x1F" stops at the x and gives 0. Numbers out of range are held at the limits of
    // long. The last row is valid although its magnitude is one more than LONG_MAX, so it cannot
    // be built as a positive long and then negated.
    const Case cases[] = {
        {"42", 42},
        {"  -17 pages", -17},
        {"+8", 8},
        {"\t12abc", 12},
        {"3.99", 3},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"0x1F", 0},
        {"99999999999999999999999", LONG_MAX},
        {"-99999999999999999999999", LONG_MIN},
        {"9223372036854775807", LONG_MAX},
        {"-9223372036854775808", LONG_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::ReadLeadingInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReadLeadingNumber, TakesTheLeadingDecimalNumberWithoutLocale) {
    struct Case {
        std::string_view text;
        double expected;
    };
    // Digits are needed on at least one side of the point: "7." and ".5" count, "." gives 0.
    // Exponents are not read, so "1e3" is 1. "1,5" must give 1 and would become 1.5 if the German
    // locale's decimal comma were honoured.
    const Case cases[] = {
        {"1.50in", 1.5}, {"4.00", 4.0},      {" -0.25", -0.25}, {"+2", 2.0}, {".5", 0.5},
        {"7.", 7.0},     {"1,5", 1.0},       {"1e3", 1.0},      {"", 0.0},   {".", 0.0},
        {"-.x", 0.0},    {"Image DPI", 0.0}, {"12 34", 12.0},
    };
    // A locale with a decimal comma must not change the result.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(settings::ReadLeadingNumber(c.text), c.expected) << '"' << c.text << '"';
    // 400 nines exceed the largest double, about 1.8e308, and give infinity. The next text is
    // 1e-401, below the smallest positive double, and gives exactly 0.
    EXPECT_TRUE(std::isinf(settings::ReadLeadingNumber(std::string(400, '9'))));
    EXPECT_EQ(settings::ReadLeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
    // setlocale returns null when the German locale is not installed. The loop has then run under
    // the unchanged locale and there is nothing to reset.
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
}

} // namespace
