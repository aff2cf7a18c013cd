// Peak memory of a piece of work, measured in a child process.
#pragma once

#include <cstdint>
#include <functional>

namespace testsupport {

// Runs `work` in a child process (a fork of this one) and gives how far the child's peak resident
// memory rose above what it held when it started, in bytes; -1 when no child could be started or
// the child did not end by returning from `work`. The peak is the one the kernel reports for that
// child alone, so earlier children and this process's own history do not count, and nothing
// needs a peak reset the kernel may refuse. What `work` does stays in the child: expectations
// checked there do not reach the test, so a test checks results in its own process. The child has
// only this thread, and an allocator lock another thread held at the fork would stay held in it
// (the sanitizer's allocator takes no care of that): the fork waits, a few seconds at most, until
// every other thread (a test server's) sleeps, and the caller forks only while they have no
// work (a server between requests).
std::int64_t ChildPeakMemoryGrowth(const std::function<void()>& work);

// As ChildPeakMemoryGrowth, for the child's peak address space (VmPeak) instead: what the work
// reserved, written to or not. Storage that costs memory only as it is written hides an
// allocation from the resident peak; this sees it. The child starts from this process's own
// peak, so the growth is exact when the work reserves more than this process ever held, and can
// only read low otherwise: a test measures work larger than anything it did before (ctest runs
// each test in a process of its own).
std::int64_t ChildPeakAddressSpaceGrowth(const std::function<void()>& work);

} // namespace testsupport
