// The office-sim program as the demo starts it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TEST(OfficeSimProgram, ServesWritesTheHostMapAndStopsOnSigterm) {
    // The process id keeps test runs at the same time from sharing a file.
    const std::string mapFile =
        (std::filesystem::temp_directory_path() / ("office-sim-map-" + std::to_string(getpid()))).string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe, from which the test learns the port.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = OFFICE_SIM_PROGRAM;
    std::string a1 = "--host-map-file", a2 = mapFile;
    // posix_spawn takes non-const char pointers, hence the named strings, which must outlive the
    // call.
    char* argv[] = {program.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, fgets below sees end of file if the child dies early
    // instead of blocking forever.
    close(out[1]);
    // A failed check below must not leave the server running after the test.
    struct KillOnExit {
        pid_t pid;
        ~KillOnExit() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } guard{pid};

    FILE* stream = fdopen(out[0], "r");
    char line[64] = {};
    // The program prints this line after it listens and has written the map, so both are ready
    // once it arrives.
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "port %d", &port), 1);
    ASSERT_GT(port, 0);

    // Every line of the host map sends an office host to the port it printed.
    std::ifstream map(mapFile);
    ASSERT_TRUE(map.good());
    for (std::string entry; std::getline(map, entry);)
        EXPECT_NE(entry.find(" 127.0.0.1:" + std::to_string(port)), std::string::npos) << entry;

    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/no-such-page");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child has been reaped and its id may be reused, so the guard must not signal it any
    // more.
    guard.pid = 0;
    // A normal exit with code 0 shows that the program handled SIGTERM itself; death by the signal
    // would fail here.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fclose(stream);
    std::filesystem::remove(mapFile);
}
