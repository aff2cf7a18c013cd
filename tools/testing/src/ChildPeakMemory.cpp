#include "testing/ChildPeakMemory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

std::int64_t ChildPeakMemoryGrowth(const std::function<void()>& work) {
    // Free heap memory this process still holds resident would let the child's work reuse it
    // without its peak rising: it is given back first, so the child faults in what it uses.
    ::malloc_trim(0);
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
        struct rusage start {};
        ::getrusage(RUSAGE_SELF, &start);
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        const long startKb = start.ru_maxrss;
        const bool sent = ::write(fds[1], &startKb, sizeof startKb) == static_cast<ssize_t>(sizeof startKb);
        ::_exit(sent ? 0 : 3);
    }
    ::close(fds[1]);
    long startKb = -1;
    ssize_t got;
    do
        got = ::read(fds[0], &startKb, sizeof startKb);
    while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    pid_t reaped;
    do
        reaped = ::wait4(child, &status, 0, &usage);
    while (reaped < 0 && errno == EINTR);
    if (reaped != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        got != static_cast<ssize_t>(sizeof startKb) || startKb < 0)
        return -1;
    const std::int64_t growthKb = static_cast<std::int64_t>(usage.ru_maxrss) - startKb;
    return growthKb > 0 ? growthKb * 1024 : 0;
}

} // namespace testsupport
