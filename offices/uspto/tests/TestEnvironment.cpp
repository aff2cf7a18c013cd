#include "TestEnvironment.h"

#include "component/Component.h"
#include "http/Session.h"
#include "shell/CBrevantApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

void StartUsptoEnvironment(officesim::UsptoPages& pages, officesim::Simulator& server,
                           const std::string& prefix, fs::path& root) {
    pages.Register(server);
    ASSERT_TRUE(server.Start());
    std::vector<http::HostMapping> map;
    for (const auto& h : server.Hosts())
        map.push_back(http::HostMapping{h, 0, "127.0.0.1", server.Port()});
    http::SetHostMap(map);

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(root);
    fs::create_directories(root / "save");
    fs::create_directories(root / "settings");
    setenv("SUITE_SETTINGS_DIR", (root / "settings").c_str(), 1);
    std::string error;
    ASSERT_EQ(component::RegisterLibrary(RASKEL_COMPONENT, &error), 0) << error;
    ASSERT_TRUE(theApp.m_imageComponent.CreateDispatch(&error)) << error;
}

void StopUsptoEnvironment(officesim::UsptoPages& pages, officesim::Simulator& server, const fs::path& root) {
    pages.ReleaseStalls();
    server.Stop();
    theApp.m_imageComponent.ReleaseDispatch();
    std::error_code ec;
    fs::remove_all(root, ec);
}
