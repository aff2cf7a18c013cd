/*
 * Gives each test its own settings folder through an environment variable, then unsets the
 * variable and deletes the folder.
 */
#include "testing/SettingsRootTest.h"

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace testsupport {

void SettingsRootTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
    // mkdtemp writes the final name into pattern, which m_root then takes.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    ::setenv("SUITE_SETTINGS_DIR", m_root.c_str(), 1);
}

void SettingsRootTest::TearDown() {
    ::unsetenv("SUITE_SETTINGS_DIR");
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

} // namespace testsupport
