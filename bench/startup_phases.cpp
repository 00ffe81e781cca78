// Where the start-up time goes: the panel's entry sequence (as src/main.cpp runs it) or the
// floor's, step by step, each step's end in milliseconds since the process was started.
//
//   window_probe --port-link ... -- startup_phases panel|floor
//
// The start is taken from BENCH_START_NS, which window_probe sets to the moment it started the
// program (steady clock); without it the times count from main(). Prints one line of
// name=value pairs once the main window has been painted, then runs on like the program itself
// until its window is closed (SIGTERM for the panel).
#include <QApplication>
#include <QEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Arguments.h"
#include "floor/FloorWindow.h"
#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "platform/SignalClose.h"
#include "setup-window/Quarnel_2.h"

namespace {

using Clock = std::chrono::steady_clock;

class Phases {
public:
    Phases() {
        if (const char* start = std::getenv("BENCH_START_NS"))
            start_ = Clock::time_point(std::chrono::nanoseconds(bench::NumberOr(start, 0LL)));
        else
            start_ = Clock::now();
        mark("main");
    }
    void mark(const char* name) {
        phases_.emplace_back(
            name, std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
    }
    void print() const {
        for (std::size_t i = 0; i < phases_.size(); ++i)
            std::printf("%s%s=%.1f", i ? " " : "", phases_[i].first, phases_[i].second);
        std::printf("\n");
        std::fflush(stdout);
    }

private:
    Clock::time_point start_;
    std::vector<std::pair<const char*, double>> phases_;
};

// Marks the first paint of the window, and prints the phases then.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(Phases& phases) : phases_(phases) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            phases_.mark("painted");
            phases_.print();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Phases& phases_;
    bool seen_ = false;
};

int RunPanel(int argc, char* argv[], Phases& phases) {
    QApplication toolkit(argc, argv);
    const platform::TSignalClose closeOnSignal;
    phases.mark("application");
    FirstPaint firstPaint(phases);
    try {
        platform::Application().Initialize();
        platform::Application().CreateForm(Quarnel, [&] {
            auto* window = new TQuarnel();
            phases.mark("main_window_built");
            window->installEventFilter(&firstPaint);
            return window;
        });
        phases.mark("main_window_created");  // its FormCreate has run
        platform::Application().CreateForm(Quarnel2);
        phases.mark("setup_window_created");
        Quarnel->SetVisible(true);  // FormShow, then the window itself
        phases.mark("shown");
        platform::Application().Run();  // the window is up already: only the event loop
    } catch (const std::exception& error) {
        platform::Application().HandleException(error);
    }
    return 0;
}

int RunFloor(int argc, char* argv[], Phases& phases) {
    QApplication application(argc, argv);
    phases.mark("application");
    QMainWindow window;
    floor_window::Build(window);
    phases.mark("main_window_built");
    FirstPaint firstPaint(phases);
    window.installEventFilter(&firstPaint);
    window.show();
    phases.mark("shown");
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    Phases phases;
    const std::string which = argc > 1 ? argv[1] : "";
    if (which == "panel") return RunPanel(argc, argv, phases);
    if (which == "floor") return RunFloor(argc, argv, phases);
    std::fprintf(stderr, "usage: startup_phases panel|floor\n");
    return 2;
}
