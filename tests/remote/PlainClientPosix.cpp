/*
 * Connects an IPv4 stream socket to a loopback port and can shut its sending half while reading
 * goes on.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "remote/PlainClient.h"
#include "remote/SocketIo.h"

PlainClient::PlainClient(quint16 port) : descriptor_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (static_cast<int>(descriptor_) < 0) return;  // not connected: the test says so
    connected_ = ::connect(static_cast<int>(descriptor_),
                           reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Only after connect: on a non-blocking socket that could return -1 with EINPROGRESS and leave
    // connected_ false.
    remote::socket_io::SetNonBlocking(descriptor_);
}

void PlainClient::ShutDownSending() {
    ::shutdown(static_cast<int>(descriptor_), SHUT_WR);
}
