// A local port nothing answers on.
#pragma once

namespace testsupport {

// A local port that refuses connections for as long as this object lives: bound but never
// listening, so no server started meanwhile (by this test or a parallel one) can take it.
// Throws std::runtime_error when no port can be reserved.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace testsupport
