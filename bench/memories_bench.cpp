// The memories, timed as a listener meets them: a long list opened in the Memories window, and a
// recall's first byte on the wire beside Set's.
//
//   memories_bench write <file> [rows]     writes a list of that many rows (default 10000) with
//                                          the panel's own writer, for the runs below and the
//                                          start-up runs of ./benchmark
//   memories_bench open <file>             the list as memories.csv: from the menu's Memories to
//                                          the table's first drawing (open_ms), and to the
//                                          handler's return, the list read and the window made
//                                          (made_ms): one line of name=value
//   memories_bench recall <file> [count]   Enter on a row of the table beside a click on Set,
//                                          alternating (default 50 each): to the first byte of
//                                          the frequency command on the pty
//   memories_bench read <file>             the list's reader alone: the file's bytes to its rows
//                                          (read_ms), without a panel
//   memories_bench import <file> <import>  the list as memories.csv, <import> imported into it
//                                          (added): from Import's click to the report drawn
//                                          (import_ms)
//
// The panel runs on the offscreen platform with its settings in a throwaway folder and port 1 on
// a pty, the real serial device and the real pauses, as panel_wire_bench does. Times in
// milliseconds; asserts nothing; exits 1 when the panel did not behave (an error box, a table
// without the list's rows, bytes other than Set's).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "PaintStamp.h"
#include "PanelBesideFile.h"
#include "PanelStart.h"
#include "SettingsBeside.h"
#include "WireTap.h"
#include "main-window/Quarnel_1.h"
#include "memories-window/MemoriesWindow.h"
#include "memories-window/MemoryTableModel.h"
#include "memories/Memory.h"
#include "memories/MemoryFile.h"
#include "memories/MemoryList.h"
#include "platform/Application.h"
#include "receiver/Commands.h"
#include "setup-window/Quarnel_2.h"
#include "tools/Pty.h"

namespace {

using bench::Arrival;
using bench::Clock;
using bench::Joined;
using bench::Ms;
using bench::PaintStamp;
using bench::PrintStats;
using bench::Summarise;
using bench::WaitDrawn;
using bench::WireTap;

bool faultSeen = false;

void Fault(const std::string& what) {
    std::fprintf(stderr, "memories_bench: %s\n", what.c_str());
    faultSeen = true;
}

constexpr int kModes = 6;
constexpr int kFilters = 5;

// Rows as a long list has them: every mode and filter, a name and a comment, some skipped.
int WriteList(const char* path, int count) {
    std::vector<memories::Memory> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        memories::Memory& memory = rows[static_cast<std::size_t>(i)];
        memory.location = i;
        memory.name = "Channel " + std::to_string(i);
        memory.hz = 30000000 + i * 12500;
        memory.mode = i % kModes;
        memory.filter = i % kFilters;
        memory.skip = i % 7 == 0;
        memory.comment = "Row " + std::to_string(i) + " of a long list, for the benchmark";
    }
    QFile file(QString::fromLocal8Bit(path));
    const std::string bytes = memories::WriteListFile(rows);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        std::fprintf(stderr, "memories_bench: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

void BenchOpen(PaintStamp& application) {
    QElapsedTimer clock;
    clock.start();
    Quarnel->Memories1Click(Quarnel->Memories1);
    const double made = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    TMemoriesWindow* window = Quarnel->MemoriesWindow();
    const bool painted = WaitDrawn(application, window->Table->viewport());
    const double drawn = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!painted) Fault("the table was never drawn");
    const int rows = window->Rows->rowCount();
    if (rows != static_cast<int>(Quarnel->MemoryList().Rows().size()) || rows == 0)
        Fault("the table shows " + std::to_string(rows) + " rows");
    std::printf("open_ms=%.3f made_ms=%.3f rows=%d\n", drawn, made, rows);
}

// Enter on the table's first row, tuned to what Set sends, beside a click on Set.
void BenchRecall(int count, WireTap& wire) {
    memories::Memory first = Quarnel->MemoryList().Rows().front();
    first.hz = 145300000;
    first.mode = Quarnel->Model().ModeIndex();
    first.filter = Quarnel->Model().FilterIndex();
    if (const auto refused = Quarnel->MemoryList().Edit(0, std::move(first)))
        Fault("the first row cannot be tuned: " + *refused);
    Quarnel->Memories1Click(Quarnel->Memories1);
    QTableView* table = Quarnel->MemoriesWindow()->Table;
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::qWait(100);
    const QByteArray command = QByteArray::fromStdString(receiver::FrequencyCommand(
        145300000, Quarnel->Model().State().CurrentMode, Quarnel->Model().State().CurrentFilter));

    std::vector<double> recall, set;
    const auto timed = [&](std::vector<double>& into, const auto& action, const char* what) {
        wire.clear();
        const Clock::time_point started = Clock::now();
        action();  // returns after the 100 ms pause
        const std::vector<Arrival> got = wire.waitFor(command.size());
        if (Joined(got) != command) Fault(std::string(what) + " sent " + Joined(got).toStdString());
        if (!got.empty()) into.push_back(Ms(started, got.front().at));
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < count; ++i) {
        timed(
            set, [] { QTest::mouseClick(Quarnel->Button1, Qt::LeftButton); }, "Set");
        timed(
            recall, [table] { QTest::keyClick(table, Qt::Key_Return); }, "the recall");
    }
    const bench::Stats recalls = Summarise(recall);
    const bench::Stats sets = Summarise(set);
    std::printf("recall_count=%d\n", count);
    PrintStats("recall_wire", recalls);
    PrintStats("recall_set", sets);
    bench::Print("recall_beyond_set_median_ms", recalls.median - sets.median);
}

// The file read as the list reads it: its bytes, then its rows.
int BenchRead(const char* path) try {
    memories::MemoryFile file(QString::fromLocal8Bit(path));
    QElapsedTimer clock;
    clock.start();
    const core::Result<QByteArray> bytes = file.Read();
    if (!bytes) {
        std::fprintf(stderr, "memories_bench: %s\n", bytes.Message().c_str());
        return 1;
    }
    const memories::ReadResult read = memories::ReadListFile(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (read.failure || read.rows.empty()) {
        std::fprintf(stderr, "memories_bench: %s is not a list the panel reads\n", path);
        return 1;
    }
    std::printf("read_ms=%.3f rows=%zu\n", ms, read.rows.size());
    return 0;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "memories_bench: %s\n", failure.what());
    return 1;
}

// Import's click with the file chosen and the rows added, to the report box drawn (closed as
// soon as it is).
void BenchImport(PaintStamp& application, const char* path) {
    Quarnel->Memories1Click(Quarnel->Memories1);
    TMemoriesWindow* window = Quarnel->MemoriesWindow();
    const std::size_t before = Quarnel->MemoryList().Rows().size();
    window->Dialogs.ImportFile = [path] { return QString::fromLocal8Bit(path); };
    window->Dialogs.AskImport = [](const QString&) { return ImportChoice::Add; };
    platform::Application().SetDialogHook({});
    QElapsedTimer clock;
    double shown = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        if (application.watched != box) {
            application.watched = box;
            application.painted = false;
        }
        if (!application.painted) return;
        shown = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        watch.stop();
        box->close();
    });
    watch.start();
    clock.start();
    window->ImportClick();
    const double returned = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const std::size_t added = Quarnel->MemoryList().Rows().size() - before;
    if (shown < 0) Fault("the report was never drawn");
    if (added == 0) Fault("nothing was imported");
    std::printf("import_ms=%.3f returned_ms=%.3f added=%zu\n", shown, returned, added);
}

// The count that follows the file on the command line, or the default.
int CountArgument(int argc, char** argv, int fallback) {
    if (argc <= 3) return fallback;
    const long count = std::strtol(argv[3], nullptr, 10);
    return count > 0 && count <= 1000000 ? static_cast<int>(count) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "write") return WriteList(argv[2], CountArgument(argc, argv, 10000));
    if (mode == "read") return BenchRead(argv[2]);
    if ((mode != "open" && mode != "recall" && mode != "import") ||
        (mode == "import" && argc < 4)) {
        std::fprintf(stderr,
                     "usage: memories_bench write|open|recall|read <file> [count], "
                     "memories_bench import <file> <import>\n");
        return 2;
    }
    bench::PanelBesideFile panel(argc, argv);
    if (!panel.Start("memories_bench", argv[2], "memories.csv", "145.300", Fault)) return 1;

    if (mode == "open")
        BenchOpen(panel.application);
    else if (mode == "import")
        BenchImport(panel.application, argv[3]);
    else if (panel.wire)  // always, once started
        BenchRecall(CountArgument(argc, argv, 50), *panel.wire);

    platform::Application().DestroyForms();
    return faultSeen ? 1 : 0;
}
