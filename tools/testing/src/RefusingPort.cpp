/*
 * Holds a loopback TCP port that is bound but never listened on, so connecting to it is refused
 * while the object lives.
 */
#include "testing/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

RefusingPort::RefusingPort() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port was left at 0, so bind picks a free one and getsockname reports which.
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // A throwing constructor gets no destructor call, so the socket is closed here.
        if (m_fd >= 0)
            close(m_fd);
        throw std::runtime_error("cannot reserve a local port");
    }
    m_port = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    close(m_fd);
}

} // namespace testsupport
