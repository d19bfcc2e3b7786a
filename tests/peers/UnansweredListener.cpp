/*
 * Provides loopback ports on which a connection either hangs or is refused, for testing both kinds
 * of connection failure.
 */
#include "UnansweredListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testpeers {
namespace {

// Binds `fd` to 127.0.0.1 on a free port and returns the address.
sockaddr_in bindLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was left at 0, so the kernel chose one; getsockname reads it back.
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return address;
}

}  // namespace

UnansweredListener::UnansweredListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = bindLoopback(listener_);
    ::listen(listener_, 0);
    port_ = ntohs(address.sin_port);
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because connections beyond the full queue would otherwise hang this
        // constructor too.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers_.push_back(filler);
    }
}

UnansweredListener::~UnansweredListener() {
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
}

int UnansweredListener::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Bound but never listening, the socket only serves to find a free port.
    const int port = ntohs(bindLoopback(fd).sin_port);
    ::close(fd);
    return port;
}

}  // namespace testpeers
