// Starts a program on the X display and watches it from outside: when its first window is mapped
// and first drawn, its peak memory, and the processor time it uses while it sits idle. Nothing in
// the program is changed or hooked; the display reports the mapping (MapNotify on the root
// window) and the drawing (DAMAGE on that window).
//
//   window_probe [options] -- program [arguments...]
//     --port-link PATH   a fresh pseudo-terminal for the run, PATH made a link to its slave side
//     --hold SECONDS     keep the program running this long after its window is mapped (1)
//     --idle SECONDS     then measure the processor time it uses over this long (0: not)
//     --timeout SECONDS  give up when no window is mapped within this long (20)
//
// Prints one line of name=value pairs: mapped_ms and painted_ms (from just before the program
// was started), mapped_cpu_ms (the processor time it had used when its window was mapped),
// maxrss_kb (the peak resident memory, as the kernel counts it for the whole run),
// cpu_ms, majflt and nivcsw (its processor time, major page faults and involuntary context
// switches over the whole run),
// idle_cpu_ms, idle_s, idle_core_pct and threads when --idle is given, pty_bytes (what the
// program wrote to the pseudo-terminal), exit (its exit status, or 128 + the signal that ended
// it). The program is asked to close with SIGTERM and killed only when it has not ended 5 s later.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "tools/Pty.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "window_probe: %s\n", message.c_str());
    std::exit(2);
}

struct Options {
    std::string portLink;
    double holdSeconds = 1;
    double idleSeconds = 0;
    double timeoutSeconds = 20;
    char** program = nullptr;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) Fail("missing value for " + option);
        const char* value = argv[++i];
        if (option == "--port-link") {
            options.portLink = value;
        } else if (option == "--hold") {
            options.holdSeconds = bench::NumberOr(value, options.holdSeconds);
        } else if (option == "--idle") {
            options.idleSeconds = bench::NumberOr(value, options.idleSeconds);
        } else if (option == "--timeout") {
            options.timeoutSeconds = bench::NumberOr(value, options.timeoutSeconds);
        } else {
            Fail("unknown option " + option);
        }
    }
    if (i >= argc) Fail("usage: window_probe [options] -- program [arguments...]");
    options.program = argv + i;
    return options;
}

// The pseudo-terminal the program's port points at; its output is read and counted so that the
// program never waits on a full buffer.
class PortPty {
public:
    explicit PortPty(const std::string& link) {
        if (!pty_.ok()) Fail("no pseudo-terminal");
        ::unlink(link.c_str());
        if (::symlink(pty_.slavePath().c_str(), link.c_str()) != 0) Fail("cannot link " + link);
    }
    int fd() const { return pty_.fd(); }
    void drain() { bytes_ += pty_.available().size(); }
    long bytes() const { return bytes_; }

private:
    testing::Pty pty_;
    long bytes_ = 0;
};

// Processor time of every thread of the process, in nanoseconds, from the scheduler's own
// accounting (clock ticks, as /proc/<pid>/stat gives them, are far too coarse for an idle
// program), and how many threads there are.
struct ProcessorTime {
    double nanoseconds = 0;
    int threads = 0;
};

ProcessorTime ReadProcessorTime(pid_t pid) {
    ProcessorTime total;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder) return total;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double running = 0;
        if (schedstat >> running) {
            total.nanoseconds += running;
            ++total.threads;
        }
    }
    ::closedir(folder);
    return total;
}

class Display {
public:
    Display() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) Fail("cannot open the display (DISPLAY?)");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage && damage->present) {
            damageEvent_ = damage->first_event;
            free(xcb_damage_query_version_reply(
                connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        }
        pidAtom_ = Atom("_NET_WM_PID");
        // Every window mapped on the display is reported from here on.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~Display() { xcb_disconnect(connection_); }

    int fd() const { return xcb_get_file_descriptor(connection_); }

    // Handles what the display has sent; `now` is when it was read.
    void handleEvents(pid_t program, Clock::time_point now) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !mapped) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect) onMapped(map->window, program, now);
            } else if (damageEvent_ && type == damageEvent_ + XCB_DAMAGE_NOTIFY && mapped &&
                       !painted &&
                       reinterpret_cast<xcb_damage_notify_event_t*>(event)->drawable == window_) {
                // The first report is the whole window, made by the creation of the watch
                // itself; the next one is the program's own drawing.
                if (sawInitialDamage_) painted = now;
                sawInitialDamage_ = true;
            }
            free(event);
        }
        xcb_flush(connection_);
    }

    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> painted;

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return atom;
    }

    // Only the program's own top-level window counts: other programs may share the display.
    void onMapped(xcb_window_t window, pid_t program, Clock::time_point now) {
        // Watch its drawing at once, before the program can answer the exposure.
        xcb_damage_damage_t damage = 0;
        if (damageEvent_) {
            damage = xcb_generate_id(connection_);
            xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        }
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours = reply && xcb_get_property_value_length(reply) == 4 &&
                          *static_cast<std::uint32_t*>(xcb_get_property_value(reply)) ==
                              static_cast<std::uint32_t>(program);
        free(reply);
        if (ours) {
            mapped = now;
            window_ = window;
        } else if (damage) {
            xcb_damage_destroy(connection_, damage);
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    xcb_window_t window_ = 0;  // the program's window, once mapped
    std::uint8_t damageEvent_ = 0;
    bool sawInitialDamage_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    Display display;
    std::optional<PortPty> pty;
    if (!options.portLink.empty()) pty.emplace(options.portLink);

    const Clock::time_point start = Clock::now();
    const pid_t program = ::fork();
    if (program < 0) Fail("fork failed");
    if (program == 0) {
        // For a program that times its own steps from the same start (startup_phases).
        const auto since =
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch());
        ::setenv("BENCH_START_NS", std::to_string(since.count()).c_str(), 1);
        ::execvp(options.program[0], options.program);
        std::perror(options.program[0]);
        ::_exit(127);
    }

    // Serves the display and the pseudo-terminal until `until`, or (with `stopWhen`) earlier.
    int status = 0;
    bool ended = false;
    const auto serve = [&](Clock::time_point until, auto stopWhen) {
        while (!ended && !stopWhen() && Clock::now() < until) {
            pollfd watch[2] = {{display.fd(), POLLIN, 0}, {pty ? pty->fd() : -1, POLLIN, 0}};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            ::poll(watch, 2, static_cast<int>(std::min<long long>(left.count() + 1, 50)));
            display.handleEvents(program, Clock::now());
            if (pty) pty->drain();
            if (::waitpid(program, &status, WNOHANG) == program) ended = true;
        }
    };
    const auto never = [] { return false; };
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };

    serve(start + seconds(options.timeoutSeconds), [&] { return display.mapped.has_value(); });
    // What the program had used of the processor by then: unlike the time, hardly moved by other
    // work on the machine.
    const double mappedCpuMs = ReadProcessorTime(program).nanoseconds / 1e6;
    if (!display.mapped) {
        if (!ended) ::kill(program, SIGKILL);
        Fail(ended ? "the program ended before it mapped a window"
                   : "no window was mapped in time");
    }
    // The first drawing follows the mapping within the hold (or is reported missing).
    serve(*display.mapped + seconds(options.holdSeconds), never);

    std::optional<double> idleMs;
    double idleSeconds = 0;
    int threads = 0;
    if (options.idleSeconds > 0 && !ended) {
        const ProcessorTime before = ReadProcessorTime(program);
        const Clock::time_point idleStart = Clock::now();
        serve(idleStart + seconds(options.idleSeconds), never);
        const ProcessorTime after = ReadProcessorTime(program);
        idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
        idleMs = (after.nanoseconds - before.nanoseconds) / 1e6;
        threads = after.threads;
        if (after.threads != before.threads) {
            std::fprintf(stderr, "window_probe: the program's threads went from %d to %d\n",
                         before.threads, after.threads);
        }
    }

    if (!ended) ::kill(program, SIGTERM);
    serve(Clock::now() + std::chrono::seconds(5), never);
    if (!ended) {
        ::kill(program, SIGKILL);
        ::waitpid(program, &status, 0);
        std::fprintf(stderr, "window_probe: the program did not close on SIGTERM\n");
    }
    // Its peak memory, as the kernel kept it for the whole run.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    if (pty) pty->drain();

    std::printf("mapped_ms=%.1f mapped_cpu_ms=%.1f", MillisecondsBetween(start, *display.mapped),
                mappedCpuMs);
    if (display.painted) {
        std::printf(" painted_ms=%.1f", MillisecondsBetween(start, *display.painted));
    } else {
        std::printf(" painted_ms=NA");
    }
    const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    std::printf(" maxrss_kb=%ld cpu_ms=%.1f majflt=%ld nivcsw=%ld", usage.ru_maxrss,
                (toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime)) * 1000, usage.ru_majflt,
                usage.ru_nivcsw);
    if (idleMs) {
        std::printf(" idle_cpu_ms=%.3f idle_s=%.2f idle_core_pct=%.4f threads=%d", *idleMs,
                    idleSeconds, 100 * *idleMs / 1000 / idleSeconds, threads);
    }
    if (pty) std::printf(" pty_bytes=%ld", pty->bytes());
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf(" exit=%d\n", exitCode);
    return 0;
}
