/*
 * Tests the folder rules from the single name up to the reported failure. The first two tests need
 * no disk, since they call the name check and the check-only walk. The others use a fixture that
 * supplies a temporary folder and a recording message sink, so they can compare both what
 * EnsureFolder left on disk and what it told the user.
 */
#include "files/FolderRules.h"

#include "desktop/Desktop.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

TEST(FolderRules, FolderNames) {
    // Tabs, blanks and full stops are refused at the ends of a name but blanks and full stops are
    // accepted inside it, hence "a.b" and "a b" pass while "ab." and " a" fail.
    const std::pair<const char*, bool> cases[] = {
        {"abc", true},   {"a.b", true},  {"a b", true},      {"Patents 2024", true}, {"", false},
        {".", false},    {"..", false},  {".hidden", false}, {"ab.", false},         {" a", false},
        {"a ", false},   {"\ta", false}, {"a\t", false},     {"a\"b", false},        {"a*b", false},
        {"a/b", false},  {"a:b", false}, {"a<b", false},     {"a>b", false},         {"a?b", false},
        {"a\\b", false}, {"a|b", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(FolderRules::IsValidFolderName(name), valid) << '"' << name << '"';
}

TEST(FolderRules, CheckOnlyJudgesTheWholePath) {
    const std::pair<std::string, int> cases[] = {
        {"/", FolderRules::Ok},
        {"/a", FolderRules::Ok},
        {"/a.b/c", FolderRules::Ok},
        {"/never/created/here", FolderRules::Ok}, // check-only looks at nothing on disk
        {"", FolderRules::Invalid},
        {"a/b", FolderRules::Invalid},        // relative
        {"D:\\folder", FolderRules::Invalid}, // a drive path means nothing here
        {"\\\\server\\share", FolderRules::Invalid},
        {"/abc/", FolderRules::Invalid},  // trailing separator
        {"/a//b", FolderRules::Invalid},  // empty component
        {"/ab./c", FolderRules::Invalid}, // component ending in a full stop
        {"/ a", FolderRules::Invalid},    // component beginning with a blank
        {"/a/../b", FolderRules::Invalid},
        {"/a/b:c", FolderRules::Invalid},
        {"/" + std::string(4094, 'a'), FolderRules::Ok},      // 4095 bytes
        {"/" + std::string(4095, 'a'), FolderRules::Invalid}, // 4096 bytes: over the limit
    };
    // The explicit length 4 keeps the NUL and the "b" in the string. Built without it, the path
    // would be "/a", which is valid.
    EXPECT_EQ(FolderRules::CreatePath(std::string("/a\0b", 4), true), FolderRules::Invalid);
    // The path is cut to 40 characters in the failure message because two rows are about 4096
    // bytes long.
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(FolderRules::CreatePath(path, true), expected) << '"' << path.substr(0, 40) << '"';
}

// A fresh folder per test, and every message recorded instead of shown.
class FolderRulesTest : public testing::Test {
protected:
    void SetUp() override { desktop::SetMessageSink(&m_messages); }
    // The sink is set for the whole process and points into this fixture. TearDown runs before the
    // members are destroyed, so the pointer is withdrawn while m_messages still exists.
    void TearDown() override { desktop::SetMessageSink(nullptr); }

    testsupport::TempFolder m_temp{"folder-rules"};
    // Initialised from m_temp, so it must stay declared after it.
    const std::filesystem::path m_root = m_temp.Path();
    desktop::RecordingMessageSink m_messages;
};

TEST_F(FolderRulesTest, EnsureFolderCreatesEveryMissingLevelWithoutAsking) {
    const fs::path target = m_root / "New" / "Sub" / "Deeper";
    EXPECT_EQ(FolderRules::EnsureFolder(target.string()), FolderRules::Ok);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(m_messages.shown.empty());
    // An existing folder is fine, and so is the root.
    EXPECT_EQ(FolderRules::EnsureFolder(target.string()), FolderRules::Ok);
    // The root passes the dry check and is found to be a folder, so the creating walk is not
    // entered.
    EXPECT_EQ(FolderRules::EnsureFolder("/"), FolderRules::Ok);
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(FolderRulesTest, InvalidPathIsReportedAndNothingIsCreated) {
    // "bad." is refused for its final full stop. The valid level "ok" comes before it, so a
    // creating walk without the dry check would already have made "ok" when it reached the bad
    // name.
    const std::string path = (m_root / "ok").string() + "/bad." + "/sub";
    EXPECT_EQ(FolderRules::EnsureFolder(path), FolderRules::Invalid);
    EXPECT_FALSE(fs::exists(m_root / "ok"));
    // ASSERT ends the test here when nothing was recorded, so shown[0] below is not read from an
    // empty list.
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, "The folder:\n\n" + path + "\n\nis invalid. Please reenter.");
    EXPECT_EQ(m_messages.shown[0].icon, desktop::Icon::Warning);
    EXPECT_EQ(m_messages.shown[0].buttons, desktop::Buttons::Ok);
}

TEST_F(FolderRulesTest, OverLongPathIsInvalidNotCutDown) {
    // Cut to a shorter length, this path would name a folder that can be created.
    std::string path = (m_root / "keep").string() + "/" + std::string(200, 'a');
    // Each round adds 201 bytes until the path reaches 4096. Every added name is valid by itself,
    // so the total length is the reason for the refusal.
    while (path.size() < FolderRules::kMaxPathLength)
        path += "/" + std::string(200, 'b');
    EXPECT_EQ(FolderRules::EnsureFolder(path), FolderRules::Invalid);
    EXPECT_FALSE(fs::exists(m_root / "keep"));
}

TEST_F(FolderRulesTest, FolderThatCannotBeCreatedIsReported) {
    // A plain file in the middle of the path blocks creation whatever rights the test runs with.
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // path is tried.
    std::ofstream(m_root / "file") << "x";
    const std::string path = (m_root / "file" / "sub").string();
    EXPECT_EQ(FolderRules::EnsureFolder(path), FolderRules::CannotCreate);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text,
              "The folder:\n\n" + path + "\n\ncan not be created. Please double check.");
    // The creating walk stops at the first level it cannot make.
    EXPECT_EQ(FolderRules::CreatePath((m_root / "file" / "a" / "b").string(), false),
              FolderRules::CannotCreate);
}
