// The program ends by signal, and cannot write its settings: started as a user would start it,
// with every port a pseudo-terminal that this test holds, so no real serial device is touched.
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "settings/StoredValues.h"
#include "tools/PortsOnPty.h"
#include "tools/Pty.h"
#include "tools/SettingsKey.h"

using testing::MakeConfig;
using testing::Pty;
using testing::SettingsKey;

namespace {

const QString kProgram = QStringLiteral(QUARNEL_PROGRAM);

// What the panel sends at a first start: 145.312 MHz, LSB, 3 KHz (the stored Mode 0 differs
// from the window's USB).
const QByteArray kFirstCommand = "K00145312000000000\r\n";

// A settings file as an earlier run left it.
const QByteArray kEarlierSettings =
    "[Startup]\nFrequency=7.1\nMode=3\nFilter=0\nAGC=0\nNB=0\nATT=0\n\n"
    "[Form%20Positions]\nForm1.Top=50\nForm1.Left=50\n";
const QByteArray kEarlierCommand = "K00007100000030000\r\n";  // 7.1 MHz, CW, 3 KHz

// The pty's side that the panel opens as its serial port.
QString SlaveOf(const Pty& pty) {
    return QString::fromStdString(pty.slavePath());
}

// A settings folder (testing::MakeConfig) with port 1's entry pointing nowhere: the start-up
// shows an error box.
bool MakeConfigWithoutPort1(const QString& home, const Pty& pty) {
    const QString ports = testing::PortsFolder(home);
    return testing::MakeConfig(home, pty) && QFile::remove(ports + "/com1") &&
           QFile::link(home + "/unplugged", ports + "/com1");
}

QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Whether the process holds the device open, from its /proc entry.
bool HoldsOpen(qint64 pid, const QString& device) {
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == device) return true;
    return false;
}

// Whether the process's main thread waits in poll: its event loop runs and has nothing to do.
// (Its start-up waits only in the pauses after commands, in another call.) True when the kernel
// does not tell.
bool WaitsForEvents(qint64 pid) {
    QFile file(QString("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return true;
    bool number = false;
    const long call = file.readAll().split(' ').value(0).toLong(&number);
    if (!number) return false;  // "running"
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_ppoll;
}

// The program, started on the settings folder `home`; `asUser` runs it under setpriv.
class Panel {
public:
    // `display`: an X display to connect to instead of drawing off-screen.
    explicit Panel(const QString& home, const QStringList& asUser = {},
                   const QString& display = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            environment.insert("QT_QPA_PLATFORM", "xcb");
            environment.insert("DISPLAY", display);
        }
        environment.insert("XDG_CONFIG_HOME", home);
        process_.setProcessEnvironment(environment);
        output_.setFileTemplate(QDir::tempPath() + "/quarnel-output-XXXXXX");
        output_.open();
        process_.setStandardOutputFile(output_.fileName());
        process_.setStandardErrorFile(output_.fileName());
        if (asUser.isEmpty()) {
            process_.start(kProgram, {});
        } else {
            process_.start("setpriv", asUser + QStringList{kProgram});
        }
    }
    ~Panel() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Up: it holds the port open and has sent what its start sends.
    bool WaitUp(Pty& pty, const QByteArray& firstCommand) {
        if (!process_.waitForStarted()) return false;
        const qint64 pid = process_.processId();
        if (!QTest::qWaitFor([&] { return HoldsOpen(pid, SlaveOf(pty)); }, 30000)) return false;
        return pty.take(firstCommand.size(), 30000) == firstCommand;
    }
    bool WaitIdle() {
        return QTest::qWaitFor([this] { return WaitsForEvents(process_.processId()); }, 30000);
    }
    void Signal(int number) { ::kill(pid_t(process_.processId()), number); }
    // True when it ended by itself with exit code 0.
    bool EndsWithZero() {
        return process_.waitForFinished(60000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    QByteArray Output() { return Bytes(output_.fileName()); }

private:
    QProcess process_;
    QTemporaryFile output_;
};

// An X display that takes connections and never answers them: a program connecting to it waits
// in its toolkit's start-up, before any window of its own exists. It listens on the abstract
// socket that X clients on Linux try first, so no file is made.
class SilentDisplay {
public:
    SilentDisplay() {
        for (int number = 90; number < 190 && listener_ < 0; ++number) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            if (QFileInfo::exists(QString::fromStdString(path))) continue;  // a real display
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) break;  // no display: the test says it could not start
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                ::listen(fd, 4) == 0) {
                listener_ = fd;
                name_ = ":" + QString::number(number);
            } else {
                ::close(fd);
            }
        }
    }
    ~SilentDisplay() {
        if (listener_ >= 0) ::close(listener_);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    bool ok() const { return listener_ >= 0; }
    const QString& name() const { return name_; }
    // True once a client's connection waits to be taken.
    bool WaitConnected() const {
        pollfd waiting{listener_, POLLIN, 0};
        return ::poll(&waiting, 1, 30000) == 1;
    }

private:
    int listener_ = -1;
    QString name_;
};

// A lock file as a crashed program leaves it: it names a process that is gone.
bool LeaveLockOfDeadProcess(const QString& lockFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(lockFile);
        ::_exit(lock.lock() ? 0 : 1);  // ends without unlocking
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           QFileInfo::exists(lockFile);
}

}  // namespace

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFileInfo(kProgram).isExecutable(), qPrintable(kProgram)); }

    // Each signal closes the main window the normal way: the settings are written, exit code 0.
    // So does one that comes while the window is still being created, and a lock left by a
    // crashed run does not hold the close up.
    void signalClosesNormally_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("duringStart");
        QTest::addColumn<bool>("staleLock");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false << false;
        QTest::newRow("SIGTERM during start") << int(SIGTERM) << true << false;
        QTest::newRow("SIGTERM, stale lock") << int(SIGTERM) << false << true;
    }
    void signalClosesNormally() {
        QFETCH(int, number);
        QFETCH(bool, duringStart);
        QFETCH(bool, staleLock);
        Pty pty;
        QTemporaryDir home;
        QVERIFY(pty.ok() && home.isValid());
        QVERIFY(MakeConfig(home.path(), pty));
        const QString file = home.path() + "/Kavro Programs/Quarnel.conf";
        if (staleLock) QVERIFY(LeaveLockOfDeadProcess(file + ".lock"));

        Panel panel(home.path());
        QVERIFY2(panel.WaitUp(pty, kFirstCommand), panel.Output().constData());
        // Right after its first command it is still in FormCreate (the pause after a command).
        if (!duringStart) QVERIFY(panel.WaitIdle());
        panel.Signal(number);
        QVERIFY2(panel.EndsWithZero(), panel.Output().constData());

        // Written by FormClose: the first start's values.
        QSettings stored(file, QSettings::IniFormat);
        QCOMPARE(stored.value(SettingsKey(settings::kFrequency)), QVariant("145.312"));
        QCOMPARE(stored.value(SettingsKey(settings::kMode)), QVariant("0"));
        QCOMPARE(stored.value(SettingsKey(settings::kAtt)), QVariant("0"));
        QCOMPARE(stored.value(SettingsKey(settings::kForm1Top)), QVariant("50"));
        QVERIFY(!QFileInfo::exists(file + ".lock"));
    }

    // A signal before the windows exist (here: the toolkit still waits for its display) ends
    // the program with exit code 0, writing nothing and sending nothing.
    void signalBeforeTheWindows() {
        Pty pty;
        QTemporaryDir home;
        SilentDisplay display;
        QVERIFY(pty.ok() && home.isValid() && display.ok());
        QVERIFY(MakeConfig(home.path(), pty));

        Panel panel(home.path(), {}, display.name());
        QVERIFY(display.WaitConnected());
        panel.Signal(SIGTERM);
        QVERIFY2(panel.EndsWithZero(), panel.Output().constData());
        QVERIFY(!QFileInfo::exists(home.path() + "/Kavro Programs/Quarnel.conf"));
        QCOMPARE(pty.receive(1, 100), QByteArray());
    }

    // A signal while a start-up error box is open (port 1 missing) ends the program at once, as
    // the close does: the box goes, nothing new comes up, the settings are written, exit code 0.
    void signalDuringStartupBox_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalDuringStartupBox() {
        QFETCH(int, number);
        Pty pty;
        QTemporaryDir home;
        QVERIFY(pty.ok() && home.isValid());
        QVERIFY(MakeConfigWithoutPort1(home.path(), pty));
        const QString file = home.path() + "/Kavro Programs/Quarnel.conf";

        Panel panel(home.path());
        // Idle in FormCreate: the box's own event loop waits for OK.
        QVERIFY(panel.WaitIdle());
        panel.Signal(number);
        QVERIFY2(panel.EndsWithZero(), panel.Output().constData());

        QSettings stored(file, QSettings::IniFormat);
        QCOMPARE(stored.value(SettingsKey(settings::kFrequency)), QVariant("145.312"));
        QCOMPARE(stored.value(SettingsKey(settings::kMode)), QVariant("0"));
        QCOMPARE(stored.value(SettingsKey(settings::kForm1Top)), QVariant("50"));
        QCOMPARE(pty.receive(1, 100), QByteArray());  // nothing went to any port
    }

    // A settings file that is a FIFO: the start does not block on it, nothing is read from it,
    // and the close reports that the settings cannot be written, leaving the FIFO as it is.
    void settingsFileIsFifo() {
        Pty pty;
        QTemporaryDir home;
        QVERIFY(pty.ok() && home.isValid());
        QVERIFY(MakeConfig(home.path(), pty));
        const QByteArray file = QFile::encodeName(home.path() + "/Kavro Programs/Quarnel.conf");
        QCOMPARE(::mkfifo(file.constData(), 0600), 0);

        Panel panel(home.path());
        QVERIFY2(panel.WaitUp(pty, kFirstCommand), panel.Output().constData());
        QVERIFY(panel.WaitIdle());
        panel.Signal(SIGTERM);
        QVERIFY2(panel.EndsWithZero(), panel.Output().constData());
        QVERIFY2(panel.Output().contains("Failed to set data for 'Frequency'"),
                 panel.Output().constData());
        struct stat info {};
        QCOMPARE(::lstat(file.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    // A settings folder the user may read but not write: the close reports the failed write,
    // the program ends all the same and the earlier file stays as it was.
    void readOnlySettingsFolder() {
        QStringList asUser;
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        if (uid == 0) {
            // Root writes anyway: run the program as "nobody".
            const passwd* nobody = ::getpwnam("nobody");
            const group* nogroup = ::getgrnam("nogroup");
            if (!nobody || !nogroup) QSKIP("no user nobody or group nogroup to run the program as");
            if (QStandardPaths::findExecutable("setpriv").isEmpty())
                QSKIP("setpriv (util-linux) is missing: cannot run the program unprivileged");
            uid = nobody->pw_uid;
            gid = nogroup->gr_gid;
            asUser = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};
            QProcess probe;
            probe.start("setpriv", asUser + QStringList{"test", "-x", kProgram});
            if (!probe.waitForFinished() || probe.exitCode() != 0)
                QSKIP("the program's build folder is out of reach of the user nobody");
        }

        Pty pty;
        QTemporaryDir home;
        QVERIFY(pty.ok() && home.isValid());
        QVERIFY(MakeConfig(home.path(), pty));
        const QString folder = home.path() + "/Kavro Programs";
        const QString file = folder + "/Quarnel.conf";
        QVERIFY(WriteBytes(file, kEarlierSettings));
        for (const QString& path : {home.path(), folder, folder + "/Quarnel",
                                    folder + "/Quarnel/ports", file, SlaveOf(pty)})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
        QVERIFY(QFile(folder).setPermissions(QFile::ReadOwner | QFile::ExeOwner));

        Panel panel(home.path(), asUser);
        QVERIFY2(panel.WaitUp(pty, kEarlierCommand), panel.Output().constData());
        panel.Signal(SIGTERM);
        QVERIFY2(panel.EndsWithZero(), panel.Output().constData());
        QVERIFY2(panel.Output().contains("Failed to set data for 'Frequency'"),
                 panel.Output().constData());
        QCOMPARE(Bytes(file), kEarlierSettings);
        QVERIFY(
            QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // A full file system: the close reports the failed write, ends, and the earlier file stays.
    void fullFileSystem() {
        if (::geteuid() != 0) QSKIP("mounting a small file system needs root");
        Pty pty;
        QTemporaryDir base;
        QVERIFY(pty.ok() && base.isValid());
        const QString home = base.path() + "/small";
        QVERIFY(QDir().mkpath(home));
        if (::mount("tmpfs", QFile::encodeName(home).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QString("mounting a tmpfs was refused: %1").arg(strerror(errno))));
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(home)};
        QVERIFY(MakeConfig(home, pty));
        const QString folder = home + "/Kavro Programs";
        const QString file = folder + "/Quarnel.conf";
        QVERIFY(WriteBytes(file, kEarlierSettings));

        // Filled up in pages, then one page given back: room for the lock file, none for the
        // new settings file.
        QStringList fillers;
        for (qint64 written = 4096; written == 4096;) {
            QVERIFY(fillers.size() < 100);
            fillers << home + QString("/filler%1").arg(fillers.size());
            QFile f(fillers.back());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            written = f.write(QByteArray(4096, 'f'));
        }
        QVERIFY(QFile::remove(fillers.takeFirst()));

        Panel panel(home);
        QVERIFY2(panel.WaitUp(pty, kEarlierCommand), panel.Output().constData());
        panel.Signal(SIGTERM);
        QVERIFY2(panel.EndsWithZero(), panel.Output().constData());
        QVERIFY2(panel.Output().contains("Failed to set data for 'Frequency'"),
                 panel.Output().constData());
        QCOMPARE(Bytes(file), kEarlierSettings);
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
