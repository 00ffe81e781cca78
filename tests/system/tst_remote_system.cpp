// The real program with the listener on: a small client of the test's own replays what
// digital-mode programs send when they connect, and the test reads the bytes on a pseudo-terminal
// that every port names. Then a client floods F lines while the window is closed by a signal.
#include <poll.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

#include "tools/PortsOnPty.h"
#include "tools/Pty.h"

namespace {

const QString kProgram = QStringLiteral(QUARNEL_PROGRAM);
const QString kWatchListener = QStringLiteral(QUARNEL_WATCH_LISTENER);

// What the panel sends at a first start: 145.312 MHz, LSB, 3 KHz.
const QByteArray kFirstCommand = "K00145312000000000\r\n";

// Up to `count` bytes from the line, waiting up to 30 s for them (the program starts meanwhile).
QByteArray Receive(testing::Pty& pty, qsizetype count) {
    QByteArray bytes;
    QElapsedTimer waited;
    waited.start();
    while (bytes.size() < count && waited.elapsed() < 30000) {
        bytes += pty.receive(count - bytes.size());
        if (bytes.size() < count) QThread::msleep(20);
    }
    return bytes;
}

quint16 FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A settings folder with every port on the pty and the listener at `port`, on or off.
bool MakeConfig(const QString& home, const testing::Pty& pty, quint16 port, bool enabled = true) {
    if (!testing::MakeConfig(home, pty)) return false;
    QFile settings(home + "/Kavro Programs/Quarnel.conf");
    return settings.open(QIODevice::WriteOnly) &&
           settings.write("[Remote%20Control]\nEnabled=" + QByteArray(enabled ? "true" : "false") +
                          "\nPort=" + QByteArray::number(port) + "\n") > 0;
}

// A client as the programs that speak the protocol are: line out, answer back.
class Client {
public:
    bool Connect(quint16 port) {
        // The listener comes up at the end of the window's creation: try for a while.
        for (int attempt = 0; attempt < 100; ++attempt) {
            socket_.connectToHost("127.0.0.1", port);
            if (socket_.waitForConnected(1000)) return true;
            socket_.abort();
            QTest::qWait(100);
        }
        return false;
    }
    // The answer to one command: `lines` lines of it.
    QByteArray Ask(const QByteArray& line, int lines = 1) {
        socket_.write(line + "\n");
        QByteArray answer;
        while (answer.count('\n') < lines && socket_.waitForReadyRead(5000))
            answer += socket_.readAll();
        return answer;
    }
    QTcpSocket& Socket() { return socket_; }

private:
    QTcpSocket socket_;
};

class Panel {
public:
    Panel() = default;
    explicit Panel(const QString& home) { Start(home); }
    void Start(const QString& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", home);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kProgram, {});
    }
    ~Panel() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    void Signal(int number) { ::kill(pid_t(process_.processId()), number); }
    // The libraries the program has loaded, as /proc shows its memory map.
    QByteArray Maps() {
        QFile maps(QString("/proc/%1/maps").arg(process_.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    }
    // Ended by itself within `ms`, with exit code 0.
    bool EndsWithZero(int ms) {
        return process_.waitForFinished(ms) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    QByteArray Output() { return process_.readAll(); }

private:
    QProcess process_;
};

// The real program on a pseudo-terminal, with settings of its own and a free listener port, its
// first command read off the line.
struct StartedPanel {
    testing::Pty pty;
    QTemporaryDir home;
    quint16 port = FreePort();
    Panel panel;

    // False when the pty, the folder or the port could not be had, or no first command came.
    bool Start(bool enabled = true) {
        if (!pty.ok() || !home.isValid() || port == 0 ||
            !MakeConfig(home.path(), pty, port, enabled))
            return false;
        panel.Start(home.path());
        return Receive(pty, kFirstCommand.size()) == kFirstCommand;
    }
};

}  // namespace

class RemoteSystemTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFileInfo(kProgram).isExecutable(), qPrintable(kProgram)); }

    void openingSequence() {
        StartedPanel started;
        QVERIFY(started.Start());
        auto& [pty, home, port, panel] = started;

        Client client;
        QVERIFY(client.Connect(port));
        QCOMPARE(client.Ask("\\chk_vfo"), QByteArray("0\n"));
        const QByteArray state = client.Ask("\\dump_state", 39);
        QVERIFY2(state.startsWith("1\n2\n") && state.endsWith("\ndone\n"), state.constData());
        QCOMPARE(client.Ask("\\get_powerstat"), QByteArray("1\n"));
        QCOMPARE(client.Ask("v"), QByteArray("VFOA\n"));
        QCOMPARE(client.Ask("m", 2), QByteArray("LSB\n3000\n"));
        QCOMPARE(client.Ask("f"), QByteArray("145312000\n"));
        QCOMPARE(client.Ask("F 14074000.000000"), QByteArray("RPRT 0\n"));
        QCOMPARE(Receive(pty, 20), QByteArray("K00014074000000000\r\n"));
        QCOMPARE(client.Ask("F VFOA 7074000"), QByteArray("RPRT 0\n"));
        QCOMPARE(Receive(pty, 20), QByteArray("K00007074000000000\r\n"));
        QCOMPARE(client.Ask("M USB 2400"), QByteArray("RPRT 0\n"));
        QCOMPARE(Receive(pty, 20), QByteArray("K00007074000010000\r\n"));
        QCOMPARE(client.Ask("F 2147483648"), QByteArray("RPRT -1\n"));
        QCOMPARE(client.Ask("f"), QByteArray("7074000\n"));
        QCOMPARE(client.Ask("s", 2), QByteArray("0\nVFOA\n"));
        client.Socket().write("q\n");
        QVERIFY(client.Socket().waitForDisconnected(5000));
        QCOMPARE(pty.receive(1), QByteArray());  // nothing more on the line

        panel.Signal(SIGTERM);
        QVERIFY2(panel.EndsWithZero(10000), panel.Output().constData());
        QSettings stored(home.path() + "/Kavro Programs/Quarnel.conf", QSettings::IniFormat);
        QCOMPARE(stored.value("Startup/Frequency").toString(), QString("7.074000"));
        QCOMPARE(stored.value("Startup/Mode").toString(), QString("1"));
    }

    // A set is answered once its command is on the line, before the pause after it ends; the
    // next command comes 100 ms or more after the first.
    void setAnsweredBeforeItsPause() {
        StartedPanel started;
        QVERIFY(started.Start());
        auto& [pty, home, port, panel] = started;
        Client client;
        QVERIFY(client.Connect(port));
        QCOMPARE(client.Ask("f"), QByteArray("145312000\n"));

        QTcpSocket& socket = client.Socket();
        socket.write("F 7000000\nF 7100000\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        QElapsedTimer clock;
        clock.start();
        QByteArray line;
        QByteArray answers;
        qint64 firstOnLine = -1;
        qint64 secondOnLine = -1;
        qint64 firstAnswered = -1;
        while ((secondOnLine < 0 || answers.size() < 14) && clock.elapsed() < 10000) {
            pollfd watch[2] = {{pty.fd(), POLLIN, 0}, {int(socket.socketDescriptor()), POLLIN, 0}};
            if (::poll(watch, 2, 1000) <= 0) continue;
            const qint64 now = clock.elapsed();
            if (watch[0].revents) line += pty.available();
            if (watch[1].revents && socket.waitForReadyRead(0)) answers += socket.readAll();
            if (firstOnLine < 0 && line.size() >= 20) firstOnLine = now;
            if (secondOnLine < 0 && line.size() >= 40) secondOnLine = now;
            if (firstAnswered < 0 && answers.size() >= 7) firstAnswered = now;
        }
        QCOMPARE(line, QByteArray("K00007000000000000\r\nK00007100000000000\r\n"));
        QCOMPARE(answers, QByteArray("RPRT 0\nRPRT 0\n"));
        QVERIFY2(
            firstAnswered - firstOnLine < 100,
            qPrintable(QString("answered %1 ms after the line").arg(firstAnswered - firstOnLine)));
        // The first command may be seen here a little after it went out: a few ms of leeway.
        QVERIFY2(
            secondOnLine - firstOnLine >= 95,
            qPrintable(QString("the next command %1 ms after").arg(secondOnLine - firstOnLine)));
    }

    // ./run demo's word on remote control (tools/watch-listener): that it listens only once the
    // panel does, and what happened when another program holds the port.
    void demoSaysWhetherItListens_data() {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("free port")
            << false << QByteArray("Remote control listens on 127.0.0.1:%1 ");
        QTest::newRow("port taken") << true
                                    << QByteArray(
                                           "Remote control cannot listen on 127.0.0.1:%1: another "
                                           "program listens on port %1.");
    }
    void demoSaysWhetherItListens() {
        QFETCH(bool, taken);
        QFETCH(QByteArray, said);
        testing::Pty pty;
        QTemporaryDir home;
        QTcpServer other;
        if (taken) QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 port = taken ? other.serverPort() : FreePort();
        QVERIFY(pty.ok() && home.isValid() && port != 0);
        QVERIFY(MakeConfig(home.path(), pty, port));
        QProcess watcher;
        watcher.start(kWatchListener,
                      {QString::number(QCoreApplication::applicationPid()), QString::number(port)});
        QVERIFY(watcher.waitForStarted());
        Panel panel(home.path());
        QVERIFY(watcher.waitForFinished(30000));
        const QByteArray output = watcher.readAllStandardOutput();
        const QByteArray expected = QString::fromUtf8(said).arg(port).toUtf8();
        QVERIFY2(output.startsWith(expected), output.constData());
        QCOMPARE(output.count("Remote control"), qsizetype(1));
    }

    // Eight clients flood F lines; the window is closed by a signal meanwhile. The program ends
    // promptly with exit code 0, and no client's command goes out after the signal: at most the
    // one under way then.
    void floodWhileClosing() {
        StartedPanel started;
        QVERIFY(started.Start());
        auto& [pty, home, port, panel] = started;

        std::vector<std::unique_ptr<Client>> clients;
        QByteArray flood;
        for (int i = 0; i < 500; ++i) flood += "F " + QByteArray::number(7000000 + i) + "\n";
        for (int c = 0; c < 8; ++c) {
            QVERIFY(clients.emplace_back(std::make_unique<Client>())->Connect(port));
            clients.back()->Socket().write(flood);
            QVERIFY(clients.back()->Socket().waitForBytesWritten(5000));
        }
        QTest::qWait(500);                            // a few of them are served, one per 100 ms
        QVERIFY(!pty.receive(1 << 20, 0).isEmpty());  // what went out so far
        panel.Signal(SIGTERM);
        QElapsedTimer closing;
        closing.start();
        QVERIFY2(panel.EndsWithZero(5000), panel.Output().constData());
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
        // Every command on the line whole (20 bytes each), and none begun after the signal: the
        // one under way, and one more should this test be held up between its read of the line
        // and the signal (before, a signal let ten more through).
        const QByteArray after = pty.receive(1 << 20);
        QCOMPARE(after.size() % 20, 0);
        QVERIFY2(after.size() / 20 <= 2, after.constData());
    }

    // Qt Network is loaded with the listener's plugin, only once remote control is on.
    void networkOnlyWhenListening_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void networkOnlyWhenListening() {
        QFETCH(bool, enabled);
        StartedPanel started;
        QVERIFY(started.Start(enabled));
        auto& [pty, home, port, panel] = started;
        if (enabled) QVERIFY(Client().Connect(port));
        const QByteArray maps = panel.Maps();
        QVERIFY(maps.contains("libQt6Widgets"));
        QCOMPARE(maps.contains("libQt6Network"), enabled);
        QCOMPARE(maps.contains("libquarnel_listener"), enabled);
        panel.Signal(SIGTERM);
        QVERIFY2(panel.EndsWithZero(10000), panel.Output().constData());
    }
};

QTEST_GUILESS_MAIN(RemoteSystemTest)
#include "tst_remote_system.moc"
