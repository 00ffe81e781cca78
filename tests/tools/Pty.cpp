#include "tools/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace testing {

Pty::Pty() {
    char name[PATH_MAX] = {};
    int slave = -1;
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);  // the port opens it by name, as it would a real device
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    // A program started from here must not hold the receiver's side open.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    slavePath_ = name;
}

Pty::~Pty() {
    hangUp();
}

QByteArray Pty::receive(qsizetype expected, int waitMs) {
    return read(expected, -1, waitMs);
}

QByteArray Pty::take(qsizetype count, int waitMs) {
    return read(count, count, waitMs);
}

QByteArray Pty::available() {
    return read(-1, -1, 0);
}

void Pty::hangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

// Reads until `wanted` bytes have come (any number when negative), never past `limit` (none
// when negative), waiting up to `waitMs` for each piece.
QByteArray Pty::read(qsizetype wanted, qsizetype limit, int waitMs) {
    QByteArray received;
    char buffer[256];
    while (master_ >= 0 && (wanted < 0 || received.size() < wanted)) {
        pollfd watch{master_, POLLIN, 0};
        if (::poll(&watch, 1, waitMs) <= 0) break;
        qsizetype room = qsizetype(sizeof buffer);
        if (limit >= 0) room = std::min(room, limit - received.size());
        const ssize_t got = ::read(master_, buffer, size_t(room));
        if (got <= 0) break;
        received.append(buffer, got);
    }
    return received;
}

}  // namespace testing
