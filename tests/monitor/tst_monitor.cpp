// quarnel-monitor: how it cuts the line into commands and prints them, and the whole road from
// the panel (its handlers in this process, and the panel program itself) through the real serial
// code and a pseudo-terminal to the monitor's output.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/Sleep.h"
#include "main-window/Quarnel_1.h"
#include "monitor/CommandFramer.h"
#include "monitor/MonitorLine.h"
#include "platform/Application.h"
#include "setup-window/Quarnel_2.h"
#include "tools/TestHelpers.h"

namespace {

// The path of port n's entry under a settings folder.
QString PortEntry(const QString& configHome, int n) {
    // The same folders and "com" name must be what the panel looks up under its settings folder,
    // since the tests put the monitor's link here for the panel to open as port n.
    return configHome + "/Kavro Programs/Quarnel/ports/com" + QString::number(n);
}

// One decoded line of the monitor's output.
struct Seen {
    // As printed, so CR and LF are the four characters \r\n here, and expected values need doubled
    // backslashes.
    QString wire;
    // The decoded text to the end of the line; a flagged command has "!! " in front.
    QString meaning;
};

// quarnel-monitor in its own process, on a pseudo-terminal linked from `link`. Stopped with
// Ctrl+C's signal when the test is done with it.
class Monitor {
public:
    // Waits for the process alone. The link appears later, so a test also waits for the "linked
    // from" line before it opens the path.
    explicit Monitor(const QString& link) {
        process_.setProgram(QStringLiteral(QUARNEL_MONITOR));
        process_.setArguments({QStringLiteral("--link"), link});
        process_.start();
        started_ = process_.waitForStarted(5000);
    }
    // Also cleans up when a failed check returns from a test early: SIGINT first, and a kill if
    // the process is still there after five seconds.
    ~Monitor() {
        if (process_.state() != QProcess::NotRunning) {
            Stop();
            if (!process_.waitForFinished(5000)) process_.kill();
        }
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // True once a line containing `text` has been printed; waits up to 10 s for it.
    bool WaitFor(const QString& text) {
        QElapsedTimer clock;
        clock.start();
        while (!Printed(text)) {
            if (clock.elapsed() > 10000 || process_.state() == QProcess::NotRunning) return false;
            // Returns early when output arrives. It also lets QProcess take in data and notice an
            // exit while no event loop runs.
            process_.waitForReadyRead(100);
            Collect();
        }
        return true;
    }

    // Searches everything printed since the start and uses nothing up, so a text seen earlier
    // matches at once. Wait for one that has not occurred yet in the test.
    bool Printed(const QString& text) {
        Collect();
        for (const QString& line : lines_) {
            if (line.contains(text)) return true;
        }
        return false;
    }

    // The command lines so far, split into their columns.
    std::vector<Seen> Commands() {
        // Time, gap, wire text and meaning. Group 1 is the gap, either "-" or like "+0.101 s", so
        // the wire text is group 2 and the meaning group 3. Lines of another shape, such as
        // "linked from", are left out of the result.
        static const QRegularExpression shape(
            R"(^\d\d:\d\d:\d\d\.\d{3}  +(-|\+\d+\.\d{3} s)  (\S+) +(.*)$)");
        Collect();
        std::vector<Seen> seen;
        for (const QString& line : lines_) {
            const auto match = shape.match(line);
            if (match.hasMatch()) seen.push_back({match.captured(2), match.captured(3)});
        }
        return seen;
    }
    QStringList Meanings() {
        QStringList meanings;
        for (const Seen& seen : Commands()) meanings << seen.meaning;
        return meanings;
    }

    // Call it while the process runs: processId() is 0 otherwise, and kill() with 0 signals the
    // test's own process group.
    void Stop() { ::kill(static_cast<pid_t>(process_.processId()), SIGINT); }
    QProcess& Process() { return process_; }
    bool Started() const { return started_; }
    QString Output() {
        Collect();
        return lines_.join('\n');
    }

private:
    // Moves whole lines from buffer_ to lines_. With "ab\ncd" read, "ab" becomes a line and "cd"
    // waits for its newline, so a half-printed line is not matched and a UTF-8 character split
    // between reads is decoded whole.
    void Collect() {
        buffer_ += process_.readAllStandardOutput();
        qsizetype end;
        while ((end = buffer_.indexOf('\n')) >= 0) {
            lines_ << QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 1);
        }
    }

    QProcess process_;
    QByteArray buffer_;
    QStringList lines_;
    bool started_ = false;
};

}  // namespace

// The framer, column, gap and time tests call the monitor's functions directly; the other four run
// the monitor as a process and judge it by its output, exit code and link.
class MonitorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once per row; slots run in the
    // order declared here.
    void framer_data();
    void framer();
    void lineColumns();
    void gapText_data();
    void gapText();
    void localTime();
    void panelHandlersThroughTheRealPort();
    void panelProgramAtStart();
    void flagsWhatThePanelNeverSendsAndStopsCleanly();
    void commandLine();
};

void MonitorTest::framer_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArray>("leftOnQuiet");  // what a quiet line gives up, "" for nothing

    QTest::newRow("one command") << QByteArrayList{"J4501\r\n"} << QByteArrayList{"J4501\r\n"}
                                 << QByteArray();
    QTest::newRow("two in one read") << QByteArrayList{"J4501\r\nH100\r\n"}
                                     << QByteArrayList{"J4501\r\n", "H100\r\n"} << QByteArray();
    QTest::newRow("a byte at a time") << QByteArrayList{"J", "4", "5", "0", "1", "\r", "\n"}
                                      << QByteArrayList{"J4501\r\n"} << QByteArray();
    // The first read ends between CR and LF, so the framer has to carry "J4501\r" over. The second
    // completes it and leaves "J46" pending.
    QTest::newRow("CR and LF in two reads")
        << QByteArrayList{"J4501\r", "\nJ46"} << QByteArrayList{"J4501\r\n"} << QByteArray("J46");
    QTest::newRow("no CR LF") << QByteArrayList{"J4501"} << QByteArrayList{} << QByteArray("J4501");
    // Just the pair CR LF ends a command; the lone LF stays inside it as an ordinary byte.
    QTest::newRow("LF alone ends nothing")
        << QByteArrayList{"J4501\nJ4600\r\n"} << QByteArrayList{"J4501\nJ4600\r\n"} << QByteArray();
    // Long enough that Feed gives it out without any CR LF, so an endless unterminated stream is
    // not stored up.
    const QByteArray garbage(70, 'x');
    QTest::newRow("garbage is not held back")
        << QByteArrayList{garbage} << QByteArrayList{garbage} << QByteArray();
    // The last CR may be half of a line end, so it stays back: the first read yields the 70 bytes,
    // the second "\r\n" by itself.
    QTest::newRow("garbage keeps a CR for its LF")
        << QByteArrayList{garbage + "\r", "\n"} << QByteArrayList{garbage, "\r\n"} << QByteArray();
}

void MonitorTest::framer() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, leftOnQuiet);

    // One framer for all chunks of a row, because what it keeps between reads is being tested.
    monitor::CommandFramer framer;
    QByteArrayList got;
    for (const QByteArray& chunk : chunks) {
        for (const std::string& command : framer.Feed(chunk.toStdString()))
            got << QByteArray::fromStdString(command);
    }
    QCOMPARE(got, commands);
    // Asked before Flush, which takes the pending bytes out; the second Flush below must then find
    // nothing, or a quiet line would be reported twice.
    QCOMPARE(framer.HasPending(), !leftOnQuiet.isEmpty());
    QCOMPARE(QByteArray::fromStdString(framer.Flush().value_or("")), leftOnQuiet);
    QVERIFY(!framer.Flush());
}

void MonitorTest::lineColumns() {
    // The gap is right-aligned in 10 characters and the wire text padded to 25, with two spaces
    // between columns. This command takes 22 characters as printed, so five spaces follow; the ME
    // command below fills all 25, so two do.
    QCOMPARE(monitor::MonitorLine("14:03:07.125", "+0.101 s", "K00145312000000000\r\n"),
             std::string("14:03:07.125    +0.101 s  K00145312000000000\\r\\n     "
                         "frequency 145.312000 MHz, LSB, 3 KHz filter"));
    QCOMPARE(monitor::MonitorLine("14:03:07.125", "-", "J407a\r\n"),
             std::string("14:03:07.125           -  J407a\\r\\n                  "
                         "!! level 7a is not two upper-case hexadecimal digits"));
    QCOMPARE(monitor::MonitorLine("00:00:00.000", "+0.100 s", "ME0000120050000012500\r\n"),
             std::string("00:00:00.000    +0.100 s  ME0000120050000012500\\r\\n  "
                         "Initialize sequence, command 12 of 12"));
}

void MonitorTest::gapText_data() {
    QTest::addColumn<int>("ms");  // -1: no previous command
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << -1 << "-";
    QTest::newRow("back to back") << 0 << "+0.000 s";
    QTest::newRow("the panel's pause") << 101 << "+0.101 s";
    // Seconds do not carry into minutes: 65432 ms is 65 s and 432 ms.
    QTest::newRow("a minute and more") << 65432 << "+65.432 s";
}

void MonitorTest::gapText() {
    QFETCH(int, ms);
    QFETCH(QString, text);
    const auto gap = ms < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(ms));
    QCOMPARE(QString::fromStdString(monitor::GapText(gap)), text);
}

void MonitorTest::localTime() {
    const QByteArray zone = qgetenv("TZ");
    // Fixes the zone so the result does not depend on the machine; tzset makes the C library read
    // the new value.
    qputenv("TZ", "UTC");
    ::tzset();
    // 1700000000 s is 80000 s past midnight UTC, which is 22 h, 13 min and 20 s; the last 123 are
    // the milliseconds.
    const std::chrono::system_clock::time_point when{std::chrono::milliseconds(1700000000123)};
    QCOMPARE(monitor::LocalTimeText(when), std::string("22:13:20.123"));
    qputenv("TZ", zone);
    ::tzset();
}

// The panel's own handlers, on the real serial device of the program, into the monitor.
void MonitorTest::panelHandlersThroughTheRealPort() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Must hold before the next line: QDir on an empty path is the current directory, and that
    // would be deleted with all it contains.
    QVERIFY(!config.isEmpty());
    // Removes stored settings so that the panel makes a first start. It comes before the monitor,
    // whose link lies in this folder.
    QDir(config).removeRecursively();
    Monitor monitor(PortEntry(config, 1));
    QVERIFY(monitor.Started());
    // The entry must exist before the panel starts, or port 1 would name a system port.
    QVERIFY2(monitor.WaitFor("linked from"), qPrintable(monitor.Output()));

    QStringList boxes;
    // Any box the panel raises is recorded and fails the comparison with an empty list below. The
    // hook refers to a local, so it is cleared before the test ends.
    platform::Application().SetDialogHook(
        [&](const QString&, const QString& text, platform::TMsgDlgType) { boxes << text; });
    // Without the pauses commands can arrive back to back, so the monitor has to part them by CR
    // LF and not by time.
    core::ScopedSleepOverride noPauses([](unsigned) {});
    platform::Application().CreateForm(Quarnel);
    platform::Application().CreateForm(Quarnel2);
    Quarnel->SetVisible(true);

    // Also sets the starting point for the steps below: AGC off, so On is a change; volume 112,
    // raised by one step; IF shift 128, which the key moves to 129.
    Quarnel->Button2Click(nullptr);         // Initialize
    Quarnel->RadioGroup3->SetItemIndex(1);  // AGC On
    Quarnel->RadioGroup2->SetItemIndex(2);  // 15 KHz
    Quarnel->Button3Click(nullptr);         // volume up one step
    QTest::keyClick(Quarnel->TrackBar1, Qt::Key_Right);
    Quarnel->Button5Click(nullptr);  // Off

    // Built while the form still exists, as the volume line reads the step from its model; a step
    // of 10 gives level 122.
    const QStringList expected{
        // First start: restoring Mode item 0 sends the stored frequency in LSB.
        "frequency 145.312000 MHz, LSB, 3 KHz filter",
        "Initialize sequence, command 1 of 12",
        "Initialize sequence, command 2 of 12",
        "Initialize sequence, command 3 of 12",
        "Initialize sequence, command 4 of 12",
        "Initialize sequence, command 5 of 12",
        "Initialize sequence, command 6 of 12",
        "IF shift level 128",
        "AGC off",
        "NB off",
        "ATT off",
        "volume level 112",
        "Initialize sequence, command 12 of 12",
        "AGC on",
        "frequency 145.312000 MHz, LSB, 15 KHz filter",
        "volume level " + QString::number(112 + Quarnel->Model().State().VolumeStep),
        "IF shift level 129",
        "power off",
    };
    // Kept rather than checked here: a failing check returns at once and would skip destroying the
    // forms and clearing the hook. "power off" serves as the end mark because it is the last
    // command sent.
    const bool allThere = monitor.WaitFor("power off");
    platform::Application().DestroyForms();
    platform::Application().SetDialogHook({});
    Quarnel = nullptr;
    Quarnel2 = nullptr;

    QVERIFY2(allThere, qPrintable(monitor.Output()));
    QCOMPARE(boxes, QStringList());
    QCOMPARE(monitor.Meanings(), expected);
    // After the K come the frequency in Hz with leading zeros, 00145312000, then 00 for LSB and 00
    // for the 3 KHz filter.
    QCOMPARE(monitor.Commands().front().wire, QString("K00145312000000000\\r\\n"));
}

// The panel program as a user starts it, with port 1 pointed at the monitor.
void MonitorTest::panelProgramAtStart() {
    // Declared before the monitor, so it is destroyed after it and the folder outlasts the link
    // inside.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    Monitor monitor(PortEntry(config.path(), 1));
    QVERIFY(monitor.Started());
    QVERIFY2(monitor.WaitFor("linked from"), qPrintable(monitor.Output()));

    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    // Lets the panel run without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    panel.setProcessEnvironment(environment);
    panel.start(QStringLiteral(QUARNEL_PANEL), {});
    QVERIFY(panel.waitForStarted(5000));
    // Kept until the panel has been stopped, since a failed check would leave the test first.
    const bool seen = monitor.WaitFor("frequency 145.312000 MHz, LSB, 3 KHz filter");
    panel.terminate();
    if (!panel.waitForFinished(5000)) panel.kill();

    QVERIFY2(seen, qPrintable(monitor.Output() + "\n" + panel.readAllStandardError()));
    QCOMPARE(monitor.Commands().size(), std::size_t{1});
}

// Bytes the panel never writes, put on the line by hand; then Ctrl+C.
void MonitorTest::flagsWhatThePanelNeverSendsAndStopsCleanly() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // These folders do not exist yet; the monitor has to make them for its link.
    const QString link = folder.path() + "/made/on/demand/com9";
    Monitor monitor(link);
    QVERIFY(monitor.Started());
    QVERIFY2(monitor.WaitFor("linked from " + link), qPrintable(monitor.Output()));

    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int line = ::open(QFile::encodeName(link).constData(), O_WRONLY | O_NOCTTY);
    QVERIFY(line >= 0);
    const auto send = [line](const char* bytes) {
        return ::write(line, bytes, std::strlen(bytes)) == static_cast<ssize_t>(std::strlen(bytes));
    };
    QVERIFY(send("J407a\r\nXYZ\r\nJ4501"));
    // The unterminated command is given up only once the line has been quiet.
    QVERIFY2(monitor.WaitFor("no CR LF"), qPrintable(monitor.Output()));
    // Sent after the unfinished J4501 was given up; any earlier, the two would be read as one
    // command.
    QVERIFY(send("J4600\r\n"));
    QVERIFY2(monitor.WaitFor("NB off"), qPrintable(monitor.Output()));
    ::close(line);

    const std::vector<Seen> seen = monitor.Commands();
    QCOMPARE(seen.size(), std::size_t{4});
    QCOMPARE(seen[0].meaning, QString("!! level 7a is not two upper-case hexadecimal digits"));
    QCOMPARE(seen[1].wire, QString("XYZ\\r\\n"));
    QCOMPARE(seen[1].meaning, QString("!! unknown command"));
    QCOMPARE(seen[2].wire, QString("J4501"));
    QCOMPARE(seen[2].meaning, QString("!! no CR LF: AGC on"));
    QCOMPARE(seen[3].meaning, QString("NB off"));

    monitor.Stop();
    QVERIFY(monitor.Process().waitForFinished(5000));
    // A process ended by the signal itself would count as a crash, so this shows that the monitor
    // handles SIGINT and leaves in its own way.
    QCOMPARE(monitor.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(monitor.Process().exitCode(), 0);
    // Flagged are J407a, XYZ and the unterminated J4501; J4600 is the fourth command and valid.
    QVERIFY(monitor.Printed("quarnel-monitor: stopped after 4 commands, 3 flagged"));
    // Asks for the link itself, because exists() follows it and would also be false for a link
    // left dangling.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void MonitorTest::commandLine() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Joins both output streams, so a check does not depend on which one carries the message.
    const auto run = [](const QStringList& arguments, int& exitCode) {
        QProcess process;
        process.start(QStringLiteral(QUARNEL_MONITOR), arguments);
        if (!process.waitForFinished(5000)) process.kill();
        exitCode = process.exitCode();
        return process.readAllStandardOutput() + process.readAllStandardError();
    };
    int exitCode = -1;
    QVERIFY(run({"--help"}, exitCode).startsWith("Usage: quarnel-monitor"));
    QCOMPARE(exitCode, 0);
    QVERIFY(run({"--bogus"}, exitCode).contains("unknown option --bogus"));
    // Exit code 2 stands for a wrong command line, 1 for a path that cannot be used, as in the
    // cases below.
    QCOMPARE(exitCode, 2);
    QVERIFY(run({"--link"}, exitCode).contains("--link needs a path"));
    QCOMPARE(exitCode, 2);

    // A file that is not a link is never replaced.
    const QString file = folder.filePath("com1");
    QFile keep(file);
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    QVERIFY(run({"--link", file}, exitCode).contains("is not a symbolic link"));
    QCOMPARE(exitCode, 1);
    QVERIFY(keep.open(QIODevice::ReadOnly));
    // The old content shows that the file was neither replaced nor emptied.
    QCOMPARE(keep.readAll(), QByteArray("mine"));

    // An argument without --link is taken as a device to open.
    QVERIFY(run({folder.filePath("no-such-device")}, exitCode).contains("cannot open"));
    QCOMPARE(exitCode, 1);
}

// Not the guiless main of the model's tests: the handlers test creates the panel's windows and
// sends a key to one.
QTEST_MAIN(MonitorTest)
#include "tst_monitor.moc"
