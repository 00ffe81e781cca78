#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

#include "platform/Application.h"
#include "platform/SignalClose.h"

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previousActions[std::size(kSignals)];
volatile sig_atomic_t writeSocket = -1;
volatile sig_atomic_t requested = 0;

// Async-signal-safe: one write, errno kept for the code it interrupted.
void OnSignal(int number) {
    const int saved = errno;
    requested = 1;
    if (writeSocket < 0) ::_exit(0);
    const char byte = static_cast<char>(number);
    const ssize_t written = ::write(writeSocket, &byte, 1);
    (void)written;  // a full socket already holds a request to close
    errno = saved;
}

// OnSignal for every signal of kSignals, the handlers before it kept in `previous` if given.
void InstallHandlers(struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the interrupted call goes on; the GUI thread does the work
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, previous ? &previous[i] : nullptr);
}

}  // namespace

struct TSignalClose::Channel {
    int sockets[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;

    void Receive() {
        char bytes[16];
        while (::read(sockets[1], bytes, sizeof bytes) > 0) {
        }
        Application().Terminate();
    }
};

void TSignalClose::EndAtOnceUntilTakenOver() {
    InstallHandlers(nullptr);
}

TSignalClose::TSignalClose() : channel_(std::make_unique<Channel>()) {
    int* sockets = channel_->sockets;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) {
        std::perror("socketpair");
        return;
    }
    // Neither end blocks: the handler must never wait, and Receive reads until nothing is left.
    for (int i = 0; i < 2; ++i) {
        ::fcntl(sockets[i], F_SETFD, FD_CLOEXEC);
        ::fcntl(sockets[i], F_SETFL, ::fcntl(sockets[i], F_GETFL) | O_NONBLOCK);
    }
    channel_->notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(channel_->notifier, &QSocketNotifier::activated, this,
            [channel = channel_.get()] { channel->Receive(); });
    writeSocket = sockets[0];
    InstallHandlers(previousActions);
}

TSignalClose::~TSignalClose() {
    if (channel_->notifier) {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &previousActions[i], nullptr);
    }
    writeSocket = -1;
    for (int socket : channel_->sockets)
        if (socket >= 0) ::close(socket);
}

bool TSignalClose::Requested() {
    return requested != 0;
}

}  // namespace platform
