#pragma once

#include <QtGlobal>
#include <cstddef>

// The few calls a connection makes on its socket, on the platform's own socket API
// (SocketIoPosix.cpp, SocketIoWin32.cpp).
namespace remote::socket_io {

// Why a call moved no bytes.
enum class Error { None, WouldBlock, Interrupted, Failed };

// Bytes moved; a receive of none without an error means the peer shut down its side.
struct Transfer {
    std::size_t count = 0;
    Error error = Error::None;
};

void SetNonBlocking(qintptr socket);
Transfer Receive(qintptr socket, char* bytes, std::size_t size);
// A peer that is gone gives Failed, never a signal.
Transfer Send(qintptr socket, const char* bytes, std::size_t size);
void Close(qintptr socket);

}  // namespace remote::socket_io
