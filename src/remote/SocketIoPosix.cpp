/*
 * Moves bytes through a POSIX socket descriptor and folds the errno of a failed recv or send into
 * the Error values, so callers need not read errno.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "remote/SocketIo.h"

namespace remote::socket_io {

namespace {

int Descriptor(qintptr socket) {
    return static_cast<int>(socket);
}

Transfer Result(ssize_t count) {
    if (count >= 0) return {static_cast<std::size_t>(count), Error::None};
    // POSIX lets these two codes differ, so both are tested.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {0, Error::WouldBlock};
    if (errno == EINTR) return {0, Error::Interrupted};
    return {0, Error::Failed};
}

}  // namespace

void SetNonBlocking(qintptr socket) {
    // The current flags are read first so that adding O_NONBLOCK keeps the others.
    const int descriptor = Descriptor(socket);
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

Transfer Receive(qintptr socket, char* bytes, std::size_t size) {
    return Result(::recv(Descriptor(socket), bytes, size, 0));
}

Transfer Send(qintptr socket, const char* bytes, std::size_t size) {
    // Without MSG_NOSIGNAL, SIGPIPE would by default end the process.
    return Result(::send(Descriptor(socket), bytes, size, MSG_NOSIGNAL));
}

void Close(qintptr socket) {
    ::close(Descriptor(socket));
}

}  // namespace remote::socket_io
