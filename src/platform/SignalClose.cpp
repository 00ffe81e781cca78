#include "platform/SignalClose.h"

#include <QSocketNotifier>
#include <cstdio>

#include "platform/Application.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#endif

namespace platform {

namespace {

#ifdef Q_OS_UNIX
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previousActions[std::size(kSignals)];
volatile sig_atomic_t writeSocket = -1;
volatile sig_atomic_t requested = 0;

// Async-signal-safe: one write, errno kept for the code it interrupted. Without a socket no
// TSignalClose takes the signals (only EndAtOnceUntilTakenOver's handler is in place): the
// program has nothing to close yet and ends.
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
#endif

}  // namespace

void TSignalClose::EndAtOnceUntilTakenOver() {
#ifdef Q_OS_UNIX
    InstallHandlers(nullptr);
#endif
}

TSignalClose::TSignalClose() {
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_) != 0) {
        std::perror("socketpair");
        return;
    }
    // Neither end blocks: the handler must never wait, and Receive reads until nothing is left.
    for (int socket : sockets_) {
        ::fcntl(socket, F_SETFD, FD_CLOEXEC);
        ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
    }
    notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSignalClose::Receive);
    writeSocket = sockets_[0];
    InstallHandlers(previousActions);
#endif
}

TSignalClose::~TSignalClose() {
#ifdef Q_OS_UNIX
    if (notifier_) {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &previousActions[i], nullptr);
    }
    writeSocket = -1;
    for (int socket : sockets_)
        if (socket >= 0) ::close(socket);
#endif
}

bool TSignalClose::Requested() {
#ifdef Q_OS_UNIX
    return requested != 0;
#else
    return false;
#endif
}

void TSignalClose::Receive() {
#ifdef Q_OS_UNIX
    char bytes[16];
    while (::read(sockets_[1], bytes, sizeof bytes) > 0) {
    }
#endif
    Application().Terminate();
}

}  // namespace platform
