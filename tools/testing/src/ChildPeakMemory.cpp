#include "testing/ChildPeakMemory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

namespace {

// The child's peak resident memory so far, in kB.
long PeakResidentKb() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child's peak address space so far, in kB; -1 when the kernel does not say.
long PeakAddressSpaceKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmPeak: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

// True when every thread of this process but the calling one sleeps: none is part way through an
// allocation, whose lock a child forked now would find held forever.
bool OtherThreadsSleep() {
    const std::string self = std::to_string(::gettid());
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        if (task.path().filename() == self)
            continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "tid (name) state ...": the name may hold spaces and parentheses, the state follows the last ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size())
            continue; // the thread ended meanwhile
        const char state = line[close + 2];
        if (state != 'S' && state != 't' && state != 'T')
            return false;
    }
    return true;
}

// Waits, a few seconds at most, until the other threads (a test server's) have settled: a server
// started just before may still be starting its workers, which allocate as they start.
void LetOtherThreadsSettle() {
    int calm = 0;
    for (int i = 0; i < 2000 && calm < 3; ++i) {
        calm = OtherThreadsSleep() ? calm + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs `work` in a child and gives how far `peakKb`, read by the child before and after the
// work, rose, in bytes; -1 when the child could not run or report.
std::int64_t ChildPeakGrowth(const std::function<void()>& work, long (*peakKb)()) {
    // Free heap memory this process still holds resident would let the child's work reuse it
    // without its peak rising: it is given back first, so the child faults in what it uses.
    ::malloc_trim(0);
    LetOtherThreadsSettle();
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (child == 0) {
        ::close(fds[0]);
        // A new child's peak starts at the memory it shares with its parent at the fork.
        const long startKb = peakKb();
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        const long kb[2] = {startKb, peakKb()};
        const bool sent = ::write(fds[1], kb, sizeof kb) == static_cast<ssize_t>(sizeof kb);
        ::_exit(sent ? 0 : 3);
    }
    ::close(fds[1]);
    long kb[2] = {-1, -1};
    ssize_t got;
    do
        got = ::read(fds[0], kb, sizeof kb);
    while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid(child, &status, 0);
    while (reaped < 0 && errno == EINTR);
    if (reaped != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        got != static_cast<ssize_t>(sizeof kb) || kb[0] < 0 || kb[1] < 0)
        return -1;
    const std::int64_t growthKb = static_cast<std::int64_t>(kb[1]) - kb[0];
    return growthKb > 0 ? growthKb * 1024 : 0;
}

} // namespace

std::int64_t ChildPeakMemoryGrowth(const std::function<void()>& work) {
    return ChildPeakGrowth(work, PeakResidentKb);
}

std::int64_t ChildPeakAddressSpaceGrowth(const std::function<void()>& work) {
    return ChildPeakGrowth(work, PeakAddressSpaceKb);
}

} // namespace testsupport
