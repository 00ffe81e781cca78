// quarnel-monitor: shows what Quarnel sends down the serial line, one line per command, decoded
// with the panel's own command tables. It stands in for the receiver on a pseudo-terminal, or
// listens on a real serial device (read-only) wired to the line.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/CommandFramer.h"
#include "monitor/MonitorLine.h"
#include "receiver/Commands.h"

namespace {

constexpr const char* kName = "quarnel-monitor";

constexpr const char* kHelp = R"(Usage: quarnel-monitor [--link PATH]
       quarnel-monitor DEVICE

Shows every command Quarnel sends to the receiver, one line each: the local time, the gap since
the previous command, the bytes as sent (CR LF shown as \r\n) and what they mean in the panel's
own terms, e.g.

  14:03:07.125    +0.101 s  K00145312000000000\r\n     frequency 145.312000 MHz, LSB, 3 KHz filter

A command the panel never sends (unknown, no CR LF, a wrong length or field) is shown as it came
and flagged with "!!".

Without DEVICE it opens a pseudo-terminal, stands in for the receiver and prints the terminal's
path first ("listening on /dev/pts/N"). Point one of Quarnel's ports at that path:

  ln -sfn /dev/pts/N ~/.config/"Kavro Programs"/Quarnel/ports/com1

With DEVICE (e.g. /dev/ttyUSB0) it opens that serial device read-only at 9600 baud, 8N1, no
flow control, to listen to a line wired to the receiver.

Options:
  --link PATH  also make PATH a symbolic link to the pseudo-terminal (replacing a link already
               there, making missing folders); the link is removed again on exit
  -h, --help   show this text

Ctrl+C ends it (exit code 0). Every line is flushed as it is printed, so the output can be
piped or read by another program while it runs.
)";

// Set by the signal handler and read by the loop in Listen. This type can be written in a handler
// without being seen half changed.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// Errors go to standard error, so standard output carries just the monitor's own lines. The result
// is the exit code, which lets callers report and return in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    return 1;
}

// Reads errno, so call it straight after the failed call, before another call can change the
// value.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is normally held until a buffer fills; without the flush a reading program
    // would see commands late.
    std::fflush(stdout);
}

// 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, no translation of any byte.
bool MakeRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    // CSIZE covers several bits, so the old character size must be cleared before CS8 is set, or
    // the two sizes would mix.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works; CREAD
    // turns the receiver on.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // One byte is enough to make the terminal readable, with no timer in the driver. The quiet
    // time that ends an incomplete command is measured in Listen instead.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// At most one of the two is set once ParseArguments has returned nothing.
struct Options {
    std::string device;  // empty: a pseudo-terminal
    std::string link;
};

// The pseudo-terminal's two ends: the monitor reads the master; the panel opens the slave by its
// path. The monitor holds the slave open as well, so the line keeps working (no hang-up, no read
// errors) while the panel closes and reopens its port.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
};

// On failure returns nothing and puts the message for the user in `error`; `error` is untouched on
// success.
std::optional<Pty> OpenPty(std::string& error) {
    Pty pty;
    // O_NOCTTY keeps the new terminal from becoming the monitor's controlling terminal, here and
    // for the slave below.
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) {
        error = SystemError("cannot open a pseudo-terminal");
        return std::nullopt;
    }
    const char* name = ::ptsname(pty.master);
    if (!name) {
        error = SystemError("cannot name the pseudo-terminal");
        return std::nullopt;
    }
    // ptsname returns a buffer that a later call may overwrite, so the path is copied for the
    // messages and the link.
    pty.path = name;
    pty.slave = ::open(name, O_RDWR | O_NOCTTY);
    // Raw mode matters here too: with a terminal's usual output processing, the LF of a command
    // would reach the master as CR LF, giving CR CR LF.
    if (pty.slave < 0 || !MakeRaw(pty.slave)) {
        error = SystemError("cannot set up " + pty.path);
        return std::nullopt;
    }
    ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    return pty;
}

// Makes `link` a symbolic link to `target`; an existing link is replaced, anything else is kept.
bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(link);
    // symlink_status looks at the link itself, not its target, so a link left pointing to a
    // terminal that no longer exists is still recognised and replaced.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::remove(path, ec);
    } else if (fs::exists(fs::symlink_status(path, ec))) {
        error = link + " exists and is not a symbolic link; left as it is";
        return false;
    }
    // A bare name such as "com1" has no parent part, so there is no folder to make.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // This call sets `ec` anew, so the one check below decides. An old link that could not be
    // removed, or a folder that could not be made, makes this call fail as well.
    fs::create_symlink(target, path, ec);
    if (ec) {
        error = "cannot make the link " + link + ": " + ec.message();
        return false;
    }
    return true;
}

// Removes the link only while it still points at our terminal: another monitor may own it now.
void RemoveLink(const std::string& link, const std::string& target) {
    std::error_code ec;
    // A link that is missing or cannot be read sets `ec` and is left alone; a failed removal is
    // ignored, as the monitor is ending anyway.
    if (std::filesystem::read_symlink(link, ec) == target && !ec) std::filesystem::remove(link, ec);
}

// What was read so far, for the closing line.
struct Counts {
    long commands = 0;
    long flagged = 0;
};

// Lives for one Listen call, so the gaps and the totals cover a single session.
class Printer {
public:
    // Takes two clocks: the wall time is what the line shows, while the gap comes from the steady
    // clock, so setting the system clock does not distort it.
    void Command(const std::string& wire, std::chrono::system_clock::time_point wallTime,
                 std::chrono::steady_clock::time_point when) {
        std::optional<std::chrono::milliseconds> gap;
        // Fractions of a millisecond are cut off: 101.9 ms shows as "+0.101 s". The first command
        // has no predecessor and leaves the gap empty.
        if (last_) gap = std::chrono::duration_cast<std::chrono::milliseconds>(when - *last_);
        last_ = when;
        ++counts_.commands;
        // The same bytes are decoded again in MonitorLine, so the total agrees with the number of
        // lines marked "!!".
        if (receiver::DecodeCommand(wire).Flagged()) ++counts_.flagged;
        Print(monitor::MonitorLine(monitor::LocalTimeText(wallTime), monitor::GapText(gap), wire));
    }
    const Counts& counts() const { return counts_; }

private:
    std::optional<std::chrono::steady_clock::time_point> last_;
    Counts counts_;
};

// Reads until a stop is asked for (0) or the device fails (1).
int Listen(int fd, const std::string& path, const sigset_t& waitMask) {
    using namespace std::chrono;
    monitor::CommandFramer framer;
    Printer printer;
    steady_clock::time_point lastByte{};
    system_clock::time_point lastByteWall{};
    int status = 0;

    while (!stopRequested) {
        timespec timeout{};
        timespec* wait = nullptr;  // no bytes waiting: sleep until something happens
        if (framer.HasPending()) {
            // Counted from the last byte and worked out anew each round, so an interrupted wait
            // does not start the quiet time over. A time already past becomes 0, because ppoll
            // rejects a negative timeout.
            const auto left = milliseconds(monitor::CommandFramer::kQuietMs) -
                              duration_cast<milliseconds>(steady_clock::now() - lastByte);
            const long ms = left.count() > 0 ? static_cast<long>(left.count()) : 0;
            // For 1500 ms left this gives 1 s and 500000000 ns; the nanosecond part must stay
            // below one second.
            timeout.tv_sec = ms / 1000;
            timeout.tv_nsec = (ms % 1000) * 1000000L;
            wait = &timeout;
        }
        pollfd watch{fd, POLLIN, 0};
        // ppoll swaps in `waitMask` and sleeps as one step, so a stop signal held back until now
        // interrupts this wait instead of slipping in before it.
        const int ready = ::ppoll(&watch, 1, wait, &waitMask);
        if (ready < 0) {
            // A signal arrived: going round again tests stopRequested, which ends the loop if it
            // was a stop.
            if (errno == EINTR) continue;
            status = Fail(SystemError("cannot wait for " + path));
            break;
        }
        // A timeout is set only while bytes are pending, so the line went quiet in mid-command.
        // What came is printed with the time of its last byte, not the time the wait ran out.
        if (ready == 0) {
            if (auto command = framer.Flush()) printer.Command(*command, lastByteWall, lastByte);
            continue;
        }
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Both kinds of descriptor are non-blocking, so a wake-up with nothing to read lands here
        // and is no failure.
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // The poll's result flags are not examined: a hang-up or device error also wakes it, and
        // this read tells them apart, 0 for a hang-up and below 0 for an error.
        if (got <= 0) {
            status =
                Fail(got == 0 ? path + " is gone (hung up)" : SystemError("cannot read " + path));
            break;
        }
        // Taken once per read, so commands that arrive in the same read share a time, and the
        // later ones show a gap of "+0.000 s".
        lastByte = steady_clock::now();
        lastByteWall = system_clock::now();
        for (const std::string& command : framer.Feed(std::string_view(buffer, got)))
            printer.Command(command, lastByteWall, lastByte);
    }
    // Bytes still pending at a stop or failure are printed as well, before the totals, so that the
    // closing line counts them.
    if (auto command = framer.Flush()) printer.Command(*command, lastByteWall, lastByte);
    const long commands = printer.counts().commands;
    Print(std::string(kName) + ": stopped after " + std::to_string(commands) +
          (commands == 1 ? " command, " : " commands, ") +
          std::to_string(printer.counts().flagged) + " flagged");
    return status;
}

// Nothing, or the exit code of a usage error.
std::optional<int> ParseArguments(int argc, char* argv[], Options& options) {
    // Arguments are handled from left to right and the first one that settles the outcome returns:
    // "-h" gives 0 even if a wrong option follows it.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--link") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: --link needs a path\n", kName);
                return 2;
            }
            // The next argument is taken as the path whatever it looks like, and the increment
            // keeps the loop from reading it again as a device.
            options.link = argv[++i];
        } else if (arg.starts_with("--link=")) {
            // 7 is the length of "--link=". With nothing after it the link stays empty, which
            // counts as no link.
            options.link = std::string(arg.substr(7));
        } else if (arg.starts_with("-")) {
            std::fprintf(stderr, "%s: unknown option %s (see --help)\n", kName, argv[i]);
            return 2;
        } else if (options.device.empty()) {
            options.device = argv[i];
        } else {
            std::fprintf(stderr, "%s: one device at a time (see --help)\n", kName);
            return 2;
        }
    }
    // Tested after the loop, so the order in which the two were given does not matter.
    if (!options.device.empty() && !options.link.empty()) {
        std::fprintf(stderr, "%s: --link is for the pseudo-terminal, not for a device\n", kName);
        return 2;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (const auto exitCode = ParseArguments(argc, argv, options)) return *exitCode;

    // The stop signals are held back except while waiting for bytes, so none is lost between
    // the check of the flag and the wait.
    struct sigaction onStop {};
    onStop.sa_handler = RequestStop;
    sigemptyset(&onStop.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &onStop, nullptr);
    // If the reader of a pipe goes away, printing then fails instead of killing the process, so
    // the link can still be removed at the end.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stops, waitMask;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    ::sigprocmask(SIG_BLOCK, &stops, &waitMask);
    // `waitMask` starts as the mask inherited from the parent process, which may itself block
    // these signals; they must be open during the wait or Ctrl+C would have no effect.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waitMask, signal);

    if (!options.device.empty()) {
        // With O_NONBLOCK the open does not wait for a carrier signal; the flag stays on for the
        // reads in Listen.
        const int fd = ::open(options.device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return Fail(SystemError("cannot open " + options.device));
        if (!MakeRaw(fd)) return Fail(SystemError("cannot set up " + options.device));
        Print(std::string(kName) + ": listening on " + options.device);
        const int status = Listen(fd, options.device, waitMask);
        ::close(fd);
        return status;
    }

    std::string error;
    const std::optional<Pty> pty = OpenPty(error);
    if (!pty) return Fail(error);
    // The link is made before the first line is printed, so a program that waits for that line
    // finds it in place.
    if (!options.link.empty() && !MakeLink(options.link, pty->path, error)) return Fail(error);
    Print(std::string(kName) + ": listening on " + pty->path);
    if (!options.link.empty()) Print(std::string(kName) + ": linked from " + options.link);
    // A stop signal that came during the set-up is still pending and ends the first wait, so the
    // link is removed in that case too.
    const int status = Listen(pty->master, pty->path, waitMask);
    // Done while the terminal is still open: once it is closed, its path could be given to another
    // monitor, and the comparison in RemoveLink would no longer tell whose link it is.
    if (!options.link.empty()) RemoveLink(options.link, pty->path);
    ::close(pty->slave);
    ::close(pty->master);
    return status;
}
