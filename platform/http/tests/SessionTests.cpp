/*
 * Checks the parser of host map text and the loader that fills the process's map from a file named
 * in the environment. The parser tests work on local vectors. The loader test changes the
 * process-wide map and an environment variable, so it begins with an empty map and clears both
 * before it ends.
 */
#include "http/Session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(HostMap, ParsesMappingsCommentsAndPorts) {
    std::vector<http::HostMapping> map;
    std::string error;
    // Five lines give three mappings: the comment and the blank line are skipped, CRLF, a tab and
    // outer blanks are accepted, and the last line needs no newline.
    ASSERT_TRUE(http::ParseHostMap("# simulator\n"
                                   "patft.office.example 127.0.0.1:4000\r\n"
                                   "\n"
                                   "  Images.Office.Example:80\t127.0.0.1:4001  \n"
                                   "* localhost:4002",
                                   map, &error))
        << error;
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[0].host, "patft.office.example");
    EXPECT_EQ(map[0].port, 0);
    EXPECT_EQ(map[0].toHost, "127.0.0.1");
    EXPECT_EQ(map[0].toPort, 4000);
    // Host names are stored in lower case, whatever the text used.
    EXPECT_EQ(map[1].host, "images.office.example");
    EXPECT_EQ(map[1].port, 80);
    EXPECT_EQ(map[2].host, "*");
    EXPECT_EQ(map[2].toHost, "localhost");
}

TEST(HostMap, RejectsBadLinesAndKeepsTheOutput) {
    const char* bad[] = {
        "host-only",          "host 127.0.0.1",        "host 127.0.0.1:0",   "host 127.0.0.1:99999",
        "host 127.0.0.1:12x", "host:abc 127.0.0.1:80", "ho/st 127.0.0.1:80", "host a:b:80x",
        "host evil;rm:80"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        std::vector<http::HostMapping> map{{"keep", 0, "x", 1}};
        std::string error;
        EXPECT_FALSE(http::ParseHostMap(std::string("ok.example 127.0.0.1:1\n") + line, map, &error));
        EXPECT_NE(error.find("line 2"), std::string::npos);
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map[0].host, "keep");
    }
}

TEST(HostMap, LoadsTheFileNamedByTheEnvironment) {
    const auto dir = std::filesystem::temp_directory_path() / ("http-hostmap-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "hosts";
    std::ofstream(file) << "office.example 127.0.0.1:5000\n";

    http::SetHostMap({});
    setenv("SUITE_HOST_MAP_FILE", file.c_str(), 1);
    EXPECT_TRUE(http::LoadHostMapFromEnvironment());
    ASSERT_EQ(http::HostMap().size(), 1u);
    EXPECT_EQ(http::HostMap()[0].toPort, 5000);

    setenv("SUITE_HOST_MAP_FILE", (dir / "missing").c_str(), 1);
    std::string error;
    EXPECT_FALSE(http::LoadHostMapFromEnvironment(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(http::HostMap().size(), 1u); // unchanged

    unsetenv("SUITE_HOST_MAP_FILE");
    // No variable set counts as success, unlike a named file that can't be read.
    EXPECT_TRUE(http::LoadHostMapFromEnvironment());
    http::SetHostMap({});
    std::filesystem::remove_all(dir);
}
