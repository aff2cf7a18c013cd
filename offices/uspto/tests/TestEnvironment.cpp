/*
 * Brings up the simulated servers, the host map, the test folder and the image component in that
 * order, and leaves the teardown to the shared office helper. The servers have to run first,
 * because the host map needs the port they listen on.
 */
#include "TestEnvironment.h"

#include "http/Session.h"
#include "shell/CBrevantApp.h"
#include "testing/OfficeTestBed.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

void StartUsptoEnvironment(officesim::UsptoPages& pages, officesim::Simulator& server,
                           const std::string& prefix, fs::path& root) {
    // On a fatal failure this macro returns from the function, so the later steps are not run and
    // the caller has to check.
    ASSERT_NO_FATAL_FAILURE(offices::ServePages(pages, server));
    std::vector<http::HostMapping> map;
    for (const auto& h : server.Hosts())
        map.push_back(http::HostMapping{h, 0, "127.0.0.1", server.Port()});
    http::SetHostMap(map);

    root = offices::MakeTestFolder(prefix);
    fs::create_directories(root / "save");
    ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(RASKEL_COMPONENT, theApp.m_imageComponent));
}

void StopUsptoEnvironment(officesim::UsptoPages& pages, officesim::Simulator& server, const fs::path& root) {
    offices::StopOfficeTest(pages, server, theApp.m_imageComponent, root);
}
