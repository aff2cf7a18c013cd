// A fresh temporary folder per test that holds the settings hives, the trash and any files
// the test makes, and a recording message sink.
#pragma once

#include "desktop/Desktop.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_root / "settings");
        std::filesystem::create_directories(m_root / "data");
        setenv("SUITE_SETTINGS_DIR", (m_root / "settings").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        desktop::SetMessageSink(&m_messages);
    }
    void TearDown() override { desktop::SetMessageSink(nullptr); }

    testsupport::TempFolder m_temp{"shellcore"};
    const std::filesystem::path m_root = m_temp.Path();
    desktop::RecordingMessageSink m_messages;
};
