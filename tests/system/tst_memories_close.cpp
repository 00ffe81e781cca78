// The real program ended while a memory's name is being typed: Ctrl+M, Store, a name typed, then
// the main window's close box or a termination signal. It ends with exit code 0, the name in the
// memories file and the settings written. On a virtual X display with openbox, keys typed
// through the X server, every port a pseudo-terminal this test holds.
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "memories/Memory.h"
#include "tools/PortsOnPty.h"
#include "tools/Pty.h"

using testing::MakeConfig;
using testing::Pty;

namespace {

const QString kProgram = QStringLiteral(QUARNEL_PROGRAM);

// What an X client program prints, or "" when it fails.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The first visible window of the process whose title holds `title`; "" when none comes.
QString WaitForWindow(qint64 pid, const QString& title) {
    for (int round = 0; round < 300; ++round) {
        const QString found = Run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                              QString::number(pid), "--name", title})
                                  .section('\n', 0, 0);
        if (!found.isEmpty()) return found;
        QTest::qWait(50);
    }
    return {};
}

// Whether the window has the keyboard focus, asked of the X server.
bool WaitActive(const QString& window) {
    for (int round = 0; round < 200; ++round) {
        if (Run("xdotool", {"getactivewindow"}) == window) return true;
        Run("xdotool", {"windowactivate", "--sync", window});
        QTest::qWait(50);
    }
    return false;
}

}  // namespace

class TestMemoriesClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on an X display with a manager");
    }

    void endsWithANameBeingTyped_data() {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("the main window's close box") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void endsWithANameBeingTyped() {
        QFETCH(bool, bySignal);
        Pty pty;
        QTemporaryDir home;
        QVERIFY(pty.ok() && home.isValid());
        QVERIFY(MakeConfig(home.path(), pty));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", home.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(kProgram, {});
        QVERIFY(program.waitForStarted());

        const QString main = WaitForWindow(program.processId(), "Quarnel / Kavro");
        QVERIFY(!main.isEmpty());
        QVERIFY(WaitActive(main));
        QVERIFY(QProcess::execute("xdotool", {"key", "--window", main, "ctrl+m"}) == 0);
        const QString memories = WaitForWindow(program.processId(), "Memories");
        QVERIFY(!memories.isEmpty());
        QVERIFY(WaitActive(memories));
        QTest::qWait(300);
        QVERIFY(QProcess::execute("xdotool", {"key", "alt+s"}) == 0);  // Store
        // The name's editor opens.
        QTest::qWait(300);
        QVERIFY(QProcess::execute("xdotool", {"type", "--delay", "20", "Typed"}) == 0);
        QTest::qWait(300);

        if (bySignal)
            ::kill(pid_t(program.processId()), SIGTERM);
        else
            QVERIFY(QProcess::execute("wmctrl", {"-i", "-c", main}) == 0);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QFile file(home.path() + "/Kavro Programs/Quarnel/memories.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const memories::ReadResult read = memories::ReadListFile(file.readAll().toStdString());
        QVERIFY(!read.failure);
        QCOMPARE(read.rows.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(read.rows[0].name), QString("Typed"));
        const QSettings settings(home.path() + "/Kavro Programs/Quarnel.conf",
                                 QSettings::IniFormat);
        QVERIFY(settings.contains("Startup/Frequency"));
        QVERIFY(settings.contains("Memories/Width"));
    }
};

QTEST_MAIN(TestMemoriesClose)
#include "tst_memories_close.moc"
