#include <winsock2.h>

#include "remote/PlainClient.h"
#include "remote/SocketIo.h"

namespace {

// Winsock is started once for the test program (the listener's Qt Network starts it too; the
// count of starts makes the two independent).
SOCKET OpenSocket() {
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
}

}  // namespace

PlainClient::PlainClient(quint16 port) : descriptor_(static_cast<qintptr>(OpenSocket())) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    connected_ = ::connect(static_cast<SOCKET>(descriptor_),
                           reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    remote::socket_io::SetNonBlocking(descriptor_);
}

void PlainClient::ShutDownSending() {
    ::shutdown(static_cast<SOCKET>(descriptor_), SD_SEND);
}
