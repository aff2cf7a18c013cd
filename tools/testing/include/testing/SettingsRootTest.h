// A test fixture that gives every test its own empty settings root.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace testsupport {

// Before each test: a fresh temporary folder in m_root, named in SUITE_SETTINGS_DIR. After it: the
// variable is unset and the folder removed.
class SettingsRootTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path m_root;
};

} // namespace testsupport
