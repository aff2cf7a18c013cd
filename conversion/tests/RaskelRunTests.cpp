/*
 * Runs the command line program as a child process and checks what it prints and its exit code.
 * Each run goes through one helper that captures standard output in a pipe. The settings folder is
 * handed over through the environment, and the library must be registered there before the program
 * can give real results.
 */
#include "TestFolder.h"
#include "TiffFixtures.h"
#include "component/Component.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; passing it on lets the child see the setenv below.
extern char** environ;

namespace {

// Runs the program with `args` and returns what it printed on standard output.
std::string RunProgram(const std::vector<std::string>& args, int* exitCode) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end must be closed before reading, or read would never report the end of
    // the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; rc == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit. A failed start or death by signal gives -1.
    int status = 0;
    if (rc == 0)
        ::waitpid(pid, &status, 0);
    *exitCode = rc == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

} // namespace

TEST(RaskelRun, PrintsOneResultPerParameterString) {
    fixtures::TestFolder settings;
    ::setenv("SUITE_SETTINGS_DIR", settings.Path().c_str(), 1);
    int exitCode = 0;
    EXPECT_NE(RunProgram({RASKEL_RUN_PROGRAM, ""}, &exitCode), "-1000\n"); // not registered yet
    EXPECT_NE(exitCode, 0);

    ASSERT_EQ(component::RegisterLibrary(RASKEL50_LIBRARY), 0);
    // One line per string, in argument order: no input, no output, and a path cut at its
    // semicolon.
    EXPECT_EQ(RunProgram({RASKEL_RUN_PROGRAM, "", "in=a.tif", "in=/nowhere/a;b.tif;out=c.tif"}, &exitCode),
              "-1000\n-1100\n-1400\n");
    EXPECT_EQ(exitCode, 1) << "a string with a negative result must fail the run";
    const std::string twoPages = (settings.Path() / "two.tif").string();
    fixtures::WriteTiff(twoPages, {fixtures::MarkedPage(64, 32, 4, 4), fixtures::MarkedPage(64, 32, 8, 8)});
    // A positive result is an answer, here the page count, so the run succeeds.
    EXPECT_EQ(RunProgram({RASKEL_RUN_PROGRAM, "in=" + twoPages + ";out=info_p;"}, &exitCode), "2\n");
    EXPECT_EQ(exitCode, 0);
}

TEST(RaskelRun, HelpAndNoArgumentGiveTheUsage) {
    int exitCode = -1;
    const std::string help = RunProgram({RASKEL_RUN_PROGRAM, "--help"}, &exitCode);
    EXPECT_EQ(help.rfind("usage: raskel-run", 0), 0u) << help;
    EXPECT_NE(help.find("-1000"), std::string::npos) << "the usage explains the result codes";
    EXPECT_EQ(exitCode, 0);
    // Without a string the usage goes to standard error and the run fails.
    EXPECT_EQ(RunProgram({RASKEL_RUN_PROGRAM}, &exitCode), "");
    // Exit code 2 tells wrong usage apart from a failed conversion, which gives 1.
    EXPECT_EQ(exitCode, 2);
}
