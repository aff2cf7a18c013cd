/*
 * Tests that a target file changes completely or not at all. The ReplaceFile tests cover both
 * overloads, bytes in memory and a writer callback, and the ReplacementFile tests go through Open,
 * Write, Restart, Commit and Abandon by hand. Most checks come in pairs: the content of the
 * target, and the list of names in its folder, which would reveal a temporary file left behind.
 */
#include "files/ReplaceFile.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using files::ReplaceFile;
using files::ReplaceResult;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Hidden files are listed too, which is what lets the tests see the temporary file.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared by
    // position.
    std::sort(names.begin(), names.end());
    return names;
}

// Restores the umask a test changed.
class UmaskGuard {
public:
    // umask returns the previous mask while setting the new one. The mask belongs to the whole
    // process, so it has to be put back for later tests.
    explicit UmaskGuard(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(ReplaceFile, NewAndExistingTargetsGetExactlyTheBytesAndTheUsualMode) {
    TempFolder dir("files-test");
    // Must be in force before ReplaceFile runs, since the mode is worked out when the temporary
    // file is opened: 0666 less 027 gives the 0640 expected below.
    const UmaskGuard mask(027);
    const fs::path target = dir.Path() / "page.bin";
    // Length 13 counts the NUL in the middle, so a write that stopped at it would be noticed.
    const std::string first("first\0content", 13);
    ASSERT_EQ(
        ReplaceFile(target, std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size())),
        ReplaceResult::Replaced);
    EXPECT_EQ(ReadFile(target), first);

    // Shorter than the first content, so bytes of the old file would show after "xy" if it were
    // overwritten in place.
    const std::vector<std::uint8_t> shorter{'x', 'y'};
    // The error text is assigned on failure alone; a success must leave the caller's string as it
    // was.
    std::string error = "untouched";
    ASSERT_EQ(ReplaceFile(target, shorter, &error), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFile(target), "xy"); // replaced whole, not overwritten in place
    EXPECT_EQ(error, "untouched");

    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"page.bin"});
}

TEST(ReplaceFile, WriterGetsAWritableDescriptorInTheTargetsFolder) {
    TempFolder dir("files-test");
    const fs::path target = dir.Path() / "out.txt";
    ASSERT_EQ(ReplaceFile(target,
                          [&](int fd) {
                              // Still hidden while it is being written.
                              const auto names = Names(dir.Path());
                              // EXPECT is used because ASSERT returns without a value, which a
                              // lambda returning bool cannot do. That is why the next line guards
                              // against an empty list.
                              EXPECT_EQ(names.size(), 1u);
                              EXPECT_EQ(names.empty() ? "" : names[0].substr(0, 9), ".out.txt.");
                              return files::WriteAll(fd, "part one, ", 10) &&
                                     files::WriteAll(fd, "part two", 8);
                          }),
              ReplaceResult::Replaced);
    EXPECT_EQ(ReadFile(target), "part one, part two");
}

TEST(ReplaceFile, FailedWriterLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        files::Writer writer;
        const char* reason; // expected at the end of the error text
    };
    // The three cases fail at different points: the writer's return value, an exception from it,
    // and the close inside Commit. In the last one the writer returns true, but Commit then closes
    // a descriptor that is already closed and gets EBADF, so the rename is not reached.
    const std::vector<Case> cases{
        {"returns false",
         [](int fd) {
             files::WriteAll(fd, "half", 4);
             // The write before it succeeded, so errno is set by hand; ReplaceFile builds its
             // reason from errno after the writer returns false.
             errno = ENOSPC;
             return false;
         },
         "No space left on device"},
        {"throws",
         [](int fd) -> bool {
             files::WriteAll(fd, "half", 4);
             throw std::runtime_error("encoder gave up");
         },
         "encoder gave up"},
        {"closes the descriptor itself", [](int fd) { return ::close(fd) == 0; }, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps a leftover of one from being blamed on the next.
        TempFolder dir("files-test");
        const fs::path target = dir.Path() / "keep.txt";
        WriteFile(target, "old content");
        std::string error;
        EXPECT_EQ(ReplaceFile(target, c.writer, &error), ReplaceResult::CannotWrite);
        EXPECT_EQ(ReadFile(target), "old content");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(error, "Cannot write " + target.string() + ": " + c.reason);
    }
}

TEST(ReplaceFile, TargetsThatCannotBeWrittenFailWithoutLeftovers) {
    TempFolder dir("files-test");
    const std::vector<std::uint8_t> bytes{'a'};
    std::string error;

    // The temporary file is made in the target's folder, so a missing folder fails at that step
    // and is not created.
    EXPECT_EQ(ReplaceFile(dir.Path() / "missing" / "file.txt", bytes, &error), ReplaceResult::CannotCreate);
    EXPECT_NE(error.find("Cannot create a temporary file in"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));

    // Appending an empty name leaves a path ending in a separator, which has no file name.
    EXPECT_EQ(ReplaceFile(dir.Path() / "", bytes, &error), ReplaceResult::NoFileName);
    EXPECT_EQ(ReplaceFile("", bytes, &error), ReplaceResult::NoFileName);

    // rename refuses to put a file over a folder; the folder and its content stay.
    fs::create_directory(dir.Path() / "folder");
    WriteFile(dir.Path() / "folder" / "inside.txt", "kept");
    // Here the temporary file is created, filled and closed, and the failure comes at the rename.
    // Commit then has to remove it, which the last check of this test confirms.
    EXPECT_EQ(ReplaceFile(dir.Path() / "folder", bytes, &error), ReplaceResult::CannotWrite);
    EXPECT_NE(error.find("Cannot replace"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.Path() / "folder" / "inside.txt"), "kept");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder"});
}

TEST(ReplacementFile, PiecesReplaceTheTargetOnlyOnCommit) {
    TempFolder dir("files-test");
    const fs::path target = dir.Path() / "page.pdf";
    WriteFile(target, "old content");

    files::ReplacementFile file;
    ASSERT_EQ(file.Open(target), ReplaceResult::Replaced);
    ASSERT_TRUE(file.Write("first response", 14));
    // A new response starts over: the earlier bytes are not part of the file.
    ASSERT_TRUE(file.Restart());
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        // Ends each piece with a NUL, so the pieces must be written by size and not as C strings.
        const std::string piece = "piece " + std::to_string(i) + '\0';
        ASSERT_TRUE(file.Write(piece.data(), piece.size()));
        expected += piece;
    }
    // Restart set the count back to zero, so the 14 bytes of the first response are not included.
    EXPECT_EQ(file.Size(), expected.size());
    // Meanwhile the target is the old file and the new one is hidden beside it.
    EXPECT_EQ(ReadFile(target), "old content");
    const auto during = Names(dir.Path());
    ASSERT_EQ(during.size(), 2u);
    // A full stop sorts before "p", so the hidden file comes first and the target second.
    EXPECT_EQ(during[0].rfind(".page.pdf.", 0), 0u);

    EXPECT_EQ(file.Commit(), ReplaceResult::Replaced);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadFile(target), expected);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"page.pdf"});
}

TEST(ReplacementFile, AbandonedOrDroppedFileLeavesTheTargetAndNoTemporaryFile) {
    for (const bool dropOnly : {false, true}) {
        SCOPED_TRACE(dropOnly ? "destroyed before Commit" : "Abandon");
        TempFolder dir("files-test");
        const fs::path target = dir.Path() / "keep.txt";
        WriteFile(target, "old content");
        {
            // The end of this block destroys the object. With dropOnly the destructor removes the
            // temporary file; otherwise Abandon already did, and the destructor's own call finds
            // nothing open.
            files::ReplacementFile file;
            ASSERT_EQ(file.Open(target), ReplaceResult::Replaced);
            ASSERT_TRUE(file.Write("half", 4));
            if (!dropOnly)
                file.Abandon();
        }
        EXPECT_EQ(ReadFile(target), "old content");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"keep.txt"});
    }
    files::ReplacementFile file;
    std::string error;
    EXPECT_EQ(file.Open(fs::path("/nonexistent-folder") / "x", &error), ReplaceResult::CannotCreate);
    EXPECT_FALSE(file.IsOpen());
    // After a failed Open nothing is open, and writing then is a caller's mistake that throws
    // instead of returning false.
    EXPECT_THROW(file.Write("x", 1), std::logic_error);
}

} // namespace
