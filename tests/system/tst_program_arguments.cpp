// The program takes no options: the toolkit's own on its command line (a mirrored layout, another
// style, a window geometry or title) change nothing of its window. The real program on a virtual
// X display with openbox, every port a pseudo-terminal this test holds.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "tools/PortsOnPty.h"
#include "tools/Pty.h"
#include "tools/XClient.h"

using testing::MakeConfig;
using testing::Pty;
using testing::RunXClient;
using testing::WaitForWindow;

namespace {

const QString kProgram = QStringLiteral(QUARNEL_PROGRAM);

// What the main window shows the user: its title, where its client area stands and how large it
// is, and the pixels of its menu bar (a mirrored layout puts the menu on the right, another
// style draws it otherwise).
struct MainWindowLook {
    QString title;
    QString geometry;
    QByteArray menuBar;
};

// The program on the settings folder `home`, with `arguments`, until it is asked to end.
class Program {
public:
    Program(const QString& home, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", home);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(kProgram, arguments);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The look of its main window once the manager has shown it and it stands still.
    MainWindowLook Look() {
        if (!process_.waitForStarted()) return {};
        const QString window = WaitForWindow(process_.processId());
        if (window.isEmpty()) return {};
        MainWindowLook last;
        for (int same = 0, round = 0; same < 3 && round < 100; ++round) {
            QTest::qWait(100);
            MainWindowLook now{RunXClient("xprop", {"-id", window, "_NET_WM_NAME"}),
                               Geometry(window), MenuBar(window)};
            same = (!now.menuBar.isEmpty() && now.title == last.title &&
                    now.geometry == last.geometry && now.menuBar == last.menuBar)
                       ? same + 1
                       : 0;
            last = now;
        }
        return last;
    }

    bool EndsWithZero() {
        ::kill(pid_t(process_.processId()), SIGTERM);
        return process_.waitForFinished(30000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }

private:
    static QString Geometry(const QString& window) {
        const QString info = RunXClient("xwininfo", {"-id", window});
        QStringList fields;
        for (const char* label :
             {"Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State"}) {
            const auto match = QRegularExpression(QString(label) + R"(:\s*(\S+))").match(info);
            fields << (match.hasMatch() ? match.captured(1) : "?");
        }
        return fields.join(' ');
    }
    // The top 18 rows of the client area, where the menu bar is, as raw pixels.
    static QByteArray MenuBar(const QString& window) {
        QProcess grab;
        grab.start("import", {"-window", window, "-crop", "470x18+0+0", "+repage", "rgb:-"});
        if (!grab.waitForFinished(10000) || grab.exitCode() != 0) return {};
        return grab.readAllStandardOutput();
    }

    QProcess process_;
};

MainWindowLook LookWith(const QString& home, const QStringList& arguments) {
    Program program(home, arguments);
    MainWindowLook look = program.Look();
    if (!program.EndsWithZero()) return {};
    return look;
}

}  // namespace

class TestProgramArguments : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on an X display with a manager");
    }

    void toolkitOptionsChangeNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-reverse") << QStringList{"-reverse"};
        QTest::newRow("-style") << QStringList{"-style", "windows"};
        QTest::newRow("-qwindowgeometry") << QStringList{"-qwindowgeometry", "300x150+600+500"};
        QTest::newRow("-qwindowtitle") << QStringList{"-qwindowtitle", "Another"};
    }
    void toolkitOptionsChangeNothing() {
        QFETCH(QStringList, arguments);
        Pty pty;
        QTemporaryDir home;
        QVERIFY(pty.ok() && home.isValid());
        QVERIFY(MakeConfig(home.path(), pty));
        const MainWindowLook plain = LookWith(home.path(), {});
        QVERIFY(plain.title.contains("Quarnel / Kavro"));
        QVERIFY(!plain.menuBar.isEmpty());
        const MainWindowLook given = LookWith(home.path(), arguments);
        QCOMPARE(given.title, plain.title);
        QCOMPARE(given.geometry, plain.geometry);
        QVERIFY2(given.menuBar == plain.menuBar, "the menu bar looks otherwise");
    }
};

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "tst_program_arguments.moc"
