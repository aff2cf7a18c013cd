// A fresh temporary folder per test holding the settings hives (where the components are
// registered) and the patent folder, and a recording message sink.
#pragma once

#include "component/Component.h"
#include "desktop/Desktop.h"
#include "shell/CBrevantApp.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Gives each test its own settings and patent folders under one temporary root and catches the
// messages shown while it runs. A test calls Register first, which creates the components inside
// the global theApp, then drives the fakes with Script and reads the outcome through Log and
// Shown. TearDown releases the components because theApp outlives the fixture.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = (m_root / "US1234567").string();
        std::filesystem::create_directories(m_root / "settings");
        std::filesystem::create_directories(m_folder);
        // Must come before Register, so that registration lands in this test's hives. The final 1
        // replaces the value an earlier test left.
        setenv("SUITE_SETTINGS_DIR", (m_root / "settings").c_str(), 1);
        desktop::SetMessageSink(&m_messages);
    }
    void TearDown() override {
        theApp.m_pdfComponent.ReleaseDispatch();
        theApp.m_imageComponent.ReleaseDispatch();
        // The sink is a member of this fixture, so it is detached before it is destroyed.
        desktop::SetMessageSink(nullptr);
    }

    // Registers `library` and creates both drivers; a component not registered stays empty.
    void Register(const char* library) {
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(component::RegisterLibrary(library, &error), 0) << error;
        theApp.m_pdfComponent.CreateDispatch();
        theApp.m_imageComponent.CreateDispatch();
    }

    // Script and log of the recording fakes.
    static void Script(component::Object& object, const std::string& script) {
        std::array<component::Value, 1> args{component::Value{script}};
        component::Value result;
        ASSERT_TRUE(object.Invoke(9001, component::CallKind::Method, args, result));
    }
    static std::vector<std::string> Log(component::Object& object) {
        std::vector<std::string> lines;
        std::istringstream in(object.GetString(9002));
        std::string line;
        // A trailing newline adds no empty entry: "a\nb\n" gives two lines.
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& record : m_messages.shown)
            texts.push_back(record.text);
        return texts;
    }

    std::string File(const std::string& name) const { return m_folder + "/" + name; }

    testsupport::TempFolder m_temp{"shellmerge"};
    // Initialised from m_temp, which must therefore stay declared above it.
    const std::filesystem::path m_root = m_temp.Path();
    std::string m_folder;
    desktop::RecordingMessageSink m_messages;
};
