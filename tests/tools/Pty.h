#pragma once

// A pseudo-terminal for tests and benches: this side holds the master, the port opens the slave
// by name as if it were the receiver's serial port.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <QByteArray>
#include <climits>
#include <string>

namespace testing {

class Pty {
public:
    Pty() {
        char name[PATH_MAX] = {};
        int slave = -1;
        if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
        ::close(slave);  // the port opens it by name, as it would a real device
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        slavePath_ = name;
    }
    ~Pty() { hangUp(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }

    // What the "receiver" got, waiting up to a second for `expected` bytes. Only the system is
    // waited on here, never the event loop: bytes still queued inside the port would not come.
    QByteArray receive(qsizetype expected) {
        QByteArray received;
        char buffer[256];
        while (received.size() < expected) {
            pollfd watch{master_, POLLIN, 0};
            if (::poll(&watch, 1, 1000) <= 0) break;
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            received.append(buffer, got);
        }
        return received;
    }

    // Like pulling the adapter out.
    void hangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace testing
