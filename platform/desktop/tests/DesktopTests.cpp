/*
 * Exercises the desktop services against real processes, a real trash and GIO, inside a private
 * folder tree. DesktopFolders points HOME and the XDG variables there before the first test, and
 * WorkFolder gives the tests their places below it. Work done by other processes is observed
 * through the files they leave, which the tests poll for. Sinks and pumps are process-wide, so a
 * test that installs one puts the default back before it ends.
 */
#include "desktop/Desktop.h"
#include "testing/HangGuard.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using desktop::Answer;
using desktop::Buttons;
using desktop::Icon;

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Waits for a file written by another process.
bool WaitFor(const fs::path& path) {
    const testsupport::HangGuard guard;
    // Checks about every 20 milliseconds until the guard expires. Success means only that the file
    // exists, not that its content is complete, so callers need a writer that renames or a further
    // wait.
    while (!guard.Expired()) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// GIO reads the XDG folders once per process, so the whole test program gets one private set,
// made before any test runs: a data folder (trash, applications) and a system data folder that
// only holds the MIME database, so no installed program can answer for a file type.
class DesktopFolders : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp replaces the X characters in this string itself, so root can only be taken from
        // it after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "desktop-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The "config-system" folder named further down is not created, so there are no
        // system-wide settings to be read.
        fs::create_directories(root / "home");
        fs::create_directories(root / "data" / "applications");
        fs::create_directories(root / "config");
        fs::create_directories(root / "system");
        std::error_code ec;
        // The error is ignored: without this MIME database on the machine, set-up still goes on.
        fs::create_directory_symlink("/usr/share/mime", root / "system" / "mime", ec);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "config-system").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Static, so that helpers and tests reach it without the environment object. It is empty until
    // SetUp has run, so no path may be built from it during static initialisation.
    static inline fs::path root;
};

// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the object and deletes it.
const auto* const g_folders = ::testing::AddGlobalTestEnvironment(new DesktopFolders);

// A fresh folder for one test's files, on the same file system as the trash.
fs::path WorkFolder(const char* name) {
    fs::path folder = DesktopFolders::root / "work" / name;
    // An existing folder is accepted with whatever it holds, so tests that must not see each
    // other's files need different names.
    fs::create_directories(folder);
    return folder;
}

TEST(MessageSink, RecordingSinkRecordsAndAnswersFromItsQueue) {
    desktop::RecordingMessageSink sink;
    desktop::SetMessageSink(&sink);
    // Answers are taken from the front: No for the first question, Cancel for the second, and
    // nothing is left for the third.
    sink.answers = {Answer::No, Answer::Cancel};
    EXPECT_EQ(desktop::Messages().Show("Delete?", "Brevant", Buttons::YesNoCancel, Icon::Question),
              Answer::No);
    EXPECT_EQ(desktop::Messages().Show("Retry?", "Brevant", Buttons::RetryCancel, Icon::Warning),
              Answer::Cancel);
    // With the queue empty every question gets its first button.
    EXPECT_EQ(desktop::Messages().Show("Again?", "Brevant", Buttons::RetryCancel, Icon::Error),
              Answer::Retry);
    desktop::Messages().Log("written to the log");
    // Comes before the assertions because a failed ASSERT leaves the test at once, and the process
    // would keep a pointer to a destroyed local sink.
    desktop::SetMessageSink(nullptr);

    ASSERT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown[0].text, "Delete?");
    EXPECT_EQ(sink.shown[0].caption, "Brevant");
    EXPECT_EQ(sink.shown[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(sink.shown[0].icon, Icon::Question);
    EXPECT_EQ(sink.shown[2].icon, Icon::Error);
    EXPECT_EQ(sink.logged, std::vector<std::string>{"written to the log"});
    EXPECT_NE(&desktop::Messages(), &sink) << "nullptr restores the default sink";
}

TEST(MessageSink, EveryQuestionGetsItsFirstButtonByDefault) {
    struct Case {
        Buttons buttons;
        Answer first;
    };
    const Case cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Ok},
        {Buttons::YesNo, Answer::Yes},
        {Buttons::YesNoCancel, Answer::Yes},
        {Buttons::RetryCancel, Answer::Retry},
    };
    // This sink is not installed, so Messages() below is the default one. Both have to give the
    // same answers, which lets a test with an empty queue behave like a program without a GUI.
    desktop::RecordingMessageSink recording;
    for (const auto& c : cases) {
        EXPECT_EQ(desktop::Messages().Show("text", "caption", c.buttons, Icon::None), c.first);
        EXPECT_EQ(recording.Show("text", "caption", c.buttons, Icon::None), c.first);
    }
}

TEST(EventPump, DefaultDoesNothingAndAnInstalledPumpIsCalled) {
    // Shows that the default can be called before anything is installed. It is not counted, nor is
    // the call after the reset, which leaves 2.
    desktop::Pump().Pump();
    struct CountingPump : desktop::EventPump {
        void Pump() override { ++calls; }
        int calls = 0;
    } pump;
    desktop::SetEventPump(&pump);
    desktop::Pump().Pump();
    desktop::Pump().Pump();
    desktop::SetEventPump(nullptr);
    desktop::Pump().Pump();
    EXPECT_EQ(pump.calls, 2);
}

TEST(StartProgram, ArgumentsReachTheProgramUnchanged) {
    const fs::path folder = WorkFolder("start");
    // Text that a shell would split or run stays one literal argument.
    const std::string name = "a b; touch pwned $(id) 'q\"";
    std::string error;
    // A name without "/" takes the PATH search; the next start uses /bin/sh and takes the direct
    // way. There "sh" becomes $0, "x y" becomes $1 and the output file $2.
    ASSERT_TRUE(desktop::StartProgram("touch", {(folder / name).string()}, &error)) << error;
    EXPECT_TRUE(WaitFor(folder / name));
    ASSERT_TRUE(desktop::StartProgram(
        "/bin/sh", {"-c", "echo \"$1\" > \"$2\"", "sh", "x y", (folder / "out").string()}, &error))
        << error;
    ASSERT_TRUE(WaitFor(folder / "out"));
    // The shell makes the file before echo writes to it.
    for (const testsupport::HangGuard guard; ReadFile(folder / "out").empty() && !guard.Expired();)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(folder / "out"), "x y\n");
    // Had a shell read the name, "touch pwned" would have run in the working directory inherited
    // by the child, so that place is checked as well as the test folder.
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(StartProgram, FailureToStartIsReported) {
    const fs::path folder = WorkFolder("start-fail");
    WriteFile(folder / "not-executable", "#!/bin/sh\n");
    ::chmod((folder / "not-executable").c_str(), 0644);
    struct Case {
        fs::path program;
    };
    // Covers a missing path, a bare name not on PATH, a file without execute permission and a
    // folder. The bare name goes through posix_spawnp, the others through posix_spawn.
    const Case cases[] = {
        {folder / "missing"}, {"no-such-program-anywhere"}, {folder / "not-executable"}, {folder}};
    for (const auto& c : cases) {
        // A new string for each case, so a message left from the previous one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(desktop::StartProgram(c.program, {}, &error)) << c.program;
        EXPECT_NE(error.find(c.program.string()), std::string::npos) << error;
    }
    std::string error;
    // There is no program name to look for in this message, so it only has to be present.
    EXPECT_FALSE(desktop::StartProgram("", {}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(MoveToTrash, FileGoesToTheTrashOfTheDataFolder) {
    const fs::path folder = WorkFolder("trash");
    const fs::path file = folder / "US1234567--1.pdf";
    WriteFile(file, "page one");
    std::string error;
    ASSERT_TRUE(desktop::MoveToTrash(file, &error)) << error;
    EXPECT_FALSE(fs::exists(file));
    // The home trash lies in XDG_DATA_HOME, with the content under "files" and the original
    // location under "info".
    const fs::path trash = DesktopFolders::root / "data" / "Trash";
    EXPECT_EQ(ReadFile(trash / "files" / "US1234567--1.pdf"), "page one");
    const std::string info = ReadFile(trash / "info" / "US1234567--1.pdf.trashinfo");
    EXPECT_NE(info.find("Path="), std::string::npos) << info;

    // A second file of the same name is kept beside the first.
    WriteFile(file, "page one again");
    ASSERT_TRUE(desktop::MoveToTrash(file, &error)) << error;
    int count = 0;
    // GIO picks the second file's name, so the files are counted by their common beginning,
    // without the extension, where a number might be inserted.
    for (const auto& entry : fs::directory_iterator(trash / "files"))
        count += entry.path().filename().string().starts_with("US1234567--1") ? 1 : 0;
    EXPECT_EQ(count, 2);
}

TEST(MoveToTrash, MissingFileIsReported) {
    std::string error;
    // WorkFolder creates the folder, so the file is the only thing missing.
    EXPECT_FALSE(desktop::MoveToTrash(WorkFolder("trash-missing") / "gone.pdf", &error));
    EXPECT_NE(error.find("gone.pdf"), std::string::npos) << error;
}

TEST(MoveToTrash, UnavailableTrashKeepsTheFile) {
    // This style runs the test program again for the child, so SetUp gives it a root of its own
    // and GIO has not cached any folders when XDG_DATA_HOME is changed. The new value lies below a
    // regular file, where no folder can be created. The child exits with 0 only if the move
    // failed, the content survived and the message names the file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a fresh process: GIO there sees a data folder whose trash cannot be made.
    EXPECT_EXIT(
        {
            const fs::path folder = WorkFolder("trash-unavailable");
            WriteFile(folder / "blocker", "a file where a folder should be");
            ::setenv("XDG_DATA_HOME", (folder / "blocker" / "share").c_str(), 1);
            const fs::path file = folder / "keep.pdf";
            WriteFile(file, "keep me");
            std::string error;
            const bool moved = desktop::MoveToTrash(file, &error);
            std::fprintf(stderr, "error: %s\n", error.c_str());
            const bool kept =
                !moved && ReadFile(file) == "keep me" && error.find("keep.pdf") != std::string::npos;
            // This process made folders of its own and leaves through exit, past the environment's
            // tear-down: remove them here.
            std::error_code ec;
            fs::remove_all(DesktopFolders::root, ec);
            std::exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "error: Could not move");
}

// Installs a desktop entry for text/plain that records the argument it was started with.
fs::path InstallRecorder() {
    const fs::path folder = WorkFolder("open-tools");
    const fs::path record = folder / "opened.txt";
    const fs::path script = folder / "record.sh";
    // The script writes to a ".part" file and renames it, so once the record exists it is complete
    // and WaitFor is enough. printf adds no newline, which lets the test compare the content with
    // the file name exactly.
    WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.string() + ".part\"\nmv \"" +
                          record.string() + ".part\" \"" + record.string() + "\"\n");
    ::chmod(script.c_str(), 0755);
    const fs::path applications = DesktopFolders::root / "data" / "applications";
    WriteFile(applications / "suite-test-recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                  " %f\nMimeType=text/plain;\n");
    // Makes the recorder the default for text/plain. The list lies beside the desktop entries, not
    // at the place MimeAppsFile() names.
    WriteFile(applications / "mimeapps.list",
              "[Default Applications]\ntext/plain=suite-test-recorder.desktop\n");
    return record;
}

TEST(OpenWithDefault, StartsTheAssociatedProgramWithTheFile) {
    const fs::path record = InstallRecorder();
    // Spaces, commas and quotes have to survive the way into a URI, back to a path and through the
    // Exec line as one argument.
    const fs::path file = WorkFolder("open") / "claims of US 1,234,567 'draft'.txt";
    WriteFile(file, "plain text\n");
    std::string error;
    ASSERT_TRUE(desktop::OpenWithDefault(file, &error)) << error;
    ASSERT_TRUE(WaitFor(record));
    EXPECT_EQ(ReadFile(record), file.string());
}

TEST(OpenWithDefault, FileWithoutProgramOrMissingIsReported) {
    // With the recorder installed, missing.txt has a program that could open it, so its failure
    // comes from the missing file alone.
    InstallRecorder();
    const fs::path folder = WorkFolder("open-fail");
    // The length is given because the first byte is null and would otherwise end the string: four
    // bytes and the seven of " binary" make 11. Such content does not pass for plain text, so the
    // recorder is not chosen.
    WriteFile(folder / "data.zz9unknown", std::string("\x00\x01\x02\xff binary", 11));
    struct Case {
        fs::path file;
    };
    const Case cases[] = {{folder / "data.zz9unknown"}, {folder / "missing.txt"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(desktop::OpenWithDefault(c.file, &error)) << c.file;
        EXPECT_NE(error.find("Could not open"), std::string::npos) << error;
        EXPECT_NE(error.find(c.file.filename().string()), std::string::npos) << error;
    }
}

} // namespace
