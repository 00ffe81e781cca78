// The schedule, timed as a listener meets it: a season's file read, what is on the air found
// after a retune, and the Schedule window opened with its list drawn.
//
//   schedule_bench write <file> [rows]    writes a schedule of that many rows (default 10000) in
//                                         the shapes of EiBi's files, for the runs below and the
//                                         start-up runs of ./benchmark
//   schedule_bench read <file> [rounds]   the file read whole (default 50 rounds): read_ms
//                                         (median, worst) and the reading's counts
//   schedule_bench open <file>            the file as schedule.csv: from the menu's Schedule to
//                                         the list's first drawing (open_ms), one line of
//                                         name=value; then the whole list drawn (all_ms)
//   schedule_bench onnow <file> [count]   the window open, the panel retuned by the model to
//                                         count frequencies of the file in turn (default 1000):
//                                         the tuning's observer to the line shown (onnow_ms)
//
// The panel runs on the offscreen platform with its settings in a throwaway folder, port 1 on a
// pty, the real serial device. The file may be a real season's file (./benchmark takes one from
// QUARNEL_SCHEDULE_FILE). Times in milliseconds; asserts nothing; exits 1 when the panel did
// not behave.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Arguments.h"
#include "PaintStamp.h"
#include "PanelBesideFile.h"
#include "PanelStart.h"
#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "schedule-window/ScheduleFilter.h"
#include "schedule-window/ScheduleTableModel.h"
#include "schedule-window/ScheduleWindow.h"
#include "schedule/Schedule.h"

namespace {

using bench::PaintStamp;
using bench::WaitDrawn;

bool faultSeen = false;

void Fault(const std::string& what) {
    std::fprintf(stderr, "schedule_bench: %s\n", what.c_str());
    faultSeen = true;
}

double MsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

QByteArray ReadBytes(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) Fault(std::string("cannot read ") + path);
    return file.readAll();
}

// Rows in the shapes of a season's file: the Days forms, times over midnight, persistence,
// dates with their tags, Latin-1 names.
int WriteSchedule(const char* path, int count) {
    static const char* const kDays[] = {"",      "",      "",    "",     "",      "Mo-Fr", "SaSu",
                                        "We-Mo", "Tu,Fr", "135", "1.Sa", "12Apr", "irr",   "alt"};
    static const char* const kDates[] = {";", ";[0425]", "0103;3004", "0109;3110[0924]"};
    QByteArray bytes =
        "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
        "Start:60;Stop:60;\r\n";
    for (int i = 0; i < count; ++i) {
        const int start = (i * 37) % 1440 / 15 * 15;
        const int end = (start + 30 + (i % 5) * 60) % 1440;
        bytes += QByteArray::number(2300 + (i * 7) % 24000) + ";" +
                 QString::asprintf("%02d%02d-%02d%02d", start / 60, start % 60, end / 60, end % 60)
                     .toLatin1() +
                 ";" + kDays[i % 14] +
                 ";CAN;R\xe1"
                 "dio Station " +
                 QByteArray::number(i) + ";" + (i % 3 == 0 ? "E" : "D,E") + ";" +
                 (i % 2 == 0 ? "NAm" : "Eu") + ";t;" + QByteArray::number(i % 9 == 7 ? 0 : 1) +
                 ";" + kDates[i % 4] + "\r\n";
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "schedule_bench: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int BenchRead(const char* path, int rounds) {
    const QByteArray bytes = ReadBytes(path);
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<double> times;
    schedule::Schedule read;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        read = schedule::ReadSchedule(view);
        times.push_back(MsSince(clock));
    }
    std::sort(times.begin(), times.end());
    const schedule::ReadReport& r = read.report;
    std::printf(
        "read_median_ms=%.3f read_worst_ms=%.3f rows=%zu undecided=%zu inactive=%zu "
        "unreadable=%zu lines=%zu bytes=%lld\n",
        times[times.size() / 2], times.back(), read.broadcasts.size(), r.undecided, r.inactive,
        r.problems.size(), r.lines, static_cast<long long>(bytes.size()));
    return faultSeen ? 1 : 0;
}

void BenchOpen(PaintStamp& application) {
    QElapsedTimer clock;
    clock.start();
    Quarnel->Schedule1Click(Quarnel->Schedule1);
    const double made = MsSince(clock);
    TScheduleWindow* window = Quarnel->ScheduleWindow();
    if (!WaitDrawn(application, window->Table->viewport())) Fault("the list was never drawn");
    const double drawn = MsSince(clock);
    const int rows = window->Rows->rowCount();
    if (rows == 0) Fault("the list holds no broadcasts");
    clock.restart();
    window->AllButton->click();
    if (!WaitDrawn(application, window->Table->viewport())) Fault("the whole list was never drawn");
    std::printf("open_ms=%.3f made_ms=%.3f all_ms=%.3f rows=%d shown=%d\n", drawn, made,
                MsSince(clock), rows, window->View->rowCount());
}

void BenchOnNow(int count) {
    Quarnel->Schedule1Click(Quarnel->Schedule1);
    TScheduleWindow* window = Quarnel->ScheduleWindow();
    std::vector<std::int32_t> frequencies;
    for (int row = 0; row < window->Rows->rowCount(); ++row)
        frequencies.push_back(window->Rows->At(row).hz);
    if (frequencies.empty()) {
        Fault("the schedule holds no broadcasts");
        return;
    }
    std::vector<double> times;
    model::ReceiverModel& model = Quarnel->Model();
    for (int i = 0; i < count; ++i) {
        // The observer the model calls on a retune, as it runs once the link took the command.
        model.State().FrequencyHz =
            frequencies[static_cast<std::size_t>(i * 7919) % frequencies.size()];
        QElapsedTimer clock;
        clock.start();
        window->ShowOnNow();
        times.push_back(MsSince(clock));
    }
    std::sort(times.begin(), times.end());
    std::printf("onnow_count=%d onnow_median_ms=%.4f onnow_worst_ms=%.4f\n", count,
                times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "write") return WriteSchedule(argv[2], bench::ArgumentOr(argc, argv, 3, 1, 10000));
    if (mode == "read") return BenchRead(argv[2], bench::ArgumentOr(argc, argv, 3, 1, 50));
    if (mode != "open" && mode != "onnow") {
        std::fprintf(stderr, "usage: schedule_bench write|read|open|onnow <file> [count]\n");
        return 2;
    }
    bench::PanelBesideFile panel(argc, argv);
    if (!panel.Start("schedule_bench", argv[2], "schedule.csv", "6.070", Fault)) return 1;

    if (mode == "open")
        BenchOpen(panel.application);
    else
        BenchOnNow(bench::ArgumentOr(argc, argv, 3, 1, 1000));

    platform::Application().DestroyForms();
    return faultSeen ? 1 : 0;
}
