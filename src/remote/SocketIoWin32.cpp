#include <winsock2.h>

#include <algorithm>
#include <climits>

#include "remote/SocketIo.h"

namespace remote::socket_io {

namespace {

SOCKET Handle(qintptr socket) {
    return static_cast<SOCKET>(socket);
}

// Winsock takes an int length: a larger buffer is moved in parts.
int Length(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

Transfer Result(int count) {
    if (count != SOCKET_ERROR) return {static_cast<std::size_t>(count), Error::None};
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return {0, Error::WouldBlock};
    if (error == WSAEINTR) return {0, Error::Interrupted};
    return {0, Error::Failed};
}

}  // namespace

void SetNonBlocking(qintptr socket) {
    u_long on = 1;
    ::ioctlsocket(Handle(socket), FIONBIO, &on);
}

Transfer Receive(qintptr socket, char* bytes, std::size_t size) {
    return Result(::recv(Handle(socket), bytes, Length(size), 0));
}

// Winsock raises no signal for a peer that is gone: the send fails.
Transfer Send(qintptr socket, const char* bytes, std::size_t size) {
    return Result(::send(Handle(socket), bytes, Length(size), 0));
}

void Close(qintptr socket) {
    ::closesocket(Handle(socket));
}

}  // namespace remote::socket_io
