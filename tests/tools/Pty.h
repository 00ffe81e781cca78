#pragma once

// A pseudo-terminal for tests, benches and tools: this side holds the master, the port opens the
// slave by name as if it were the receiver's serial port.

#include <QByteArray>
#include <string>

namespace testing {

class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }
    // The master, for a caller that waits on it beside other things.
    int fd() const { return master_; }

    // What the "receiver" got, waiting up to `waitMs` for each next piece until `expected` bytes
    // have come. Every read takes what has arrived, so it may give more. Only the system is
    // waited on here, never the event loop: bytes still queued inside the port would not come.
    QByteArray receive(qsizetype expected, int waitMs = 1000);

    // The next `count` bytes and no further, so that what follows stays for the next read.
    QByteArray take(qsizetype count, int waitMs = 1000);

    // What has arrived so far, without waiting.
    QByteArray available();

    // Like pulling the adapter out.
    void hangUp();

private:
    QByteArray read(qsizetype wanted, qsizetype limit, int waitMs);

    int master_ = -1;
    std::string slavePath_;
};

}  // namespace testing
