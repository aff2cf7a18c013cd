// A limit on a wait that only a hang reaches.
#pragma once

#include <chrono>

namespace testsupport {

// Far above any honest wait of a test, even sanitized on a loaded two-core machine, and below
// ctest's own limit, so a hang fails with the test's message instead of a killed process.
inline constexpr std::chrono::seconds kHangLimit{30};

// Started when made; a test's pump asks Expired() and ends the wait it guards, then the test
// fails saying what did not happen. It never stands for a speed: speed belongs in bench-*.
class HangGuard {
public:
    explicit HangGuard(std::chrono::steady_clock::duration limit = kHangLimit)
        : m_end(std::chrono::steady_clock::now() + limit) {}
    bool Expired() const { return std::chrono::steady_clock::now() >= m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

} // namespace testsupport
