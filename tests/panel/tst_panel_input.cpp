// Input that comes while the panel pauses after a command, on the real widgets with real 100 ms
// pauses: a thread plays the user, posting input with its own timestamps as the window system
// would queue it while the GUI thread sleeps. (Under Wine this suite runs only inside
// tests/windows/wine-session, which sets COM1..COM14 in HKEY_LOCAL_MACHINE\Software\Wine\Ports
// before any program starts.)
#include <QCoreApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "PanelFixture.h"
#include "platform/InputGate.h"

using panel_testing::PanelFixture;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Milliseconds on the clock that the input's timestamps use.
ulong Stamp() {
    return ulong(std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

// The panel with its input gate, pausing for real and noting when each pause began, that is,
// when each command went out.
struct PausingPanel : PanelFixture {
    PausingPanel() {
        Start();
        ClearRecords();
        sent.clear();  // the start's own command
    }
    std::vector<Clock::time_point> sent;
    core::ScopedSleepOverride realPause{[this](unsigned ms) {
        sent.push_back(Clock::now());
        std::this_thread::sleep_for(milliseconds(ms));
    }};
    platform::TInputGate gate;

    // Runs the user on a thread of its own while the GUI thread handles what comes, and then
    // until nothing more is sent for a second.
    void Play(const std::function<void()>& user) {
        // The default devices every event names are made here, on the GUI thread, which owns
        // them; and the user's thread is a QThread, whose state Qt cleans up when it ends.
        QPointingDevice::primaryPointingDevice();
        QInputDevice::primaryKeyboard();
        std::atomic<bool> done = false;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            user();
            done = true;
        }));
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        thread->wait();
        for (std::size_t count = sent.size() + 1; count != sent.size();) {
            count = sent.size();
            QTest::qWait(1000);
        }
    }
};

void PostKey(QWidget* to, QEvent::Type type, bool autoRepeat) {
    auto* key = new QKeyEvent(type, Qt::Key_Right, Qt::NoModifier, QString(), autoRepeat);
    key->setTimestamp(Stamp());
    QCoreApplication::postEvent(to, key);
}

// A character typed into `to`; `autoRepeat` as X11 flags a key released and at once pressed
// again.
void PostTyped(QWidget* to, char character, bool autoRepeat) {
    auto* key = new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (character - '0'), Qt::NoModifier,
                              QString(QChar(character)), autoRepeat);
    key->setTimestamp(Stamp());
    QCoreApplication::postEvent(to, key);
}

void PostClick(QWidget* on) {
    const QPointF centre = QRectF(on->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        auto* mouse = new QMouseEvent(
            type, centre, on->mapToGlobal(centre), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        mouse->setTimestamp(Stamp());
        QCoreApplication::postEvent(on, mouse);
    }
}

}  // namespace

class PanelInputTest : public QObject {
    Q_OBJECT
private slots:
    // A key held on the track bar for two seconds, repeating every 30 ms: the repeats that come
    // during one pause give one command, and the sending ends within a pause of the release.
    void heldKeyStopsWithinAPauseOfItsRelease() {
        PausingPanel panel;
        const milliseconds pause(100);
        // A press handed over at once, as an idle window system does, shows the gate that the
        // input's clock is its own; the presses posted below wait for the event loop, longer on
        // a loaded machine, and would have it take them as arrived later than they did.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Right, Qt::NoModifier);
            key.setTimestamp(Stamp());
            QCoreApplication::sendEvent(Quarnel->TrackBar1, &key);
        }
        QCOMPARE(panel.sent.size(), std::size_t{1});
        panel.ClearRecords();
        panel.sent.clear();
        Clock::time_point released;
        panel.Play([&] {
            const auto end = Clock::now() + milliseconds(2000);
            for (bool first = true; Clock::now() < end; first = false) {
                PostKey(Quarnel->TrackBar1, QEvent::KeyPress, !first);
                std::this_thread::sleep_for(milliseconds(30));
            }
            PostKey(Quarnel->TrackBar1, QEvent::KeyRelease, false);
            released = Clock::now();
        });
        QVERIFY(panel.sent.size() >= 5);
        QVERIFY2(panel.sent.size() <= 2000 / 100 + 2,
                 qPrintable(QString::number(panel.sent.size())));
        // Within a pause of the release: of the commands whose pause runs past the release there
        // are the one under way then and at most one more, for the repeats that waited. Counted,
        // not timed, so a loaded machine's late wake-ups from the pauses do not count against it.
        const auto pastRelease =
            std::count_if(panel.sent.begin(), panel.sent.end(),
                          [&](Clock::time_point sent) { return sent + pause > released; });
        QString starts;  // each pause's start, in ms from the release
        for (const Clock::time_point sent : panel.sent)
            starts += QString(" %1").arg(
                std::chrono::duration_cast<milliseconds>(sent - released).count());
        QVERIFY2(pastRelease <= 2, qPrintable(QString::number(pastRelease) + ":" + starts));
        QCOMPARE(panel.Writes().size(), panel.sent.size());
    }

    // Clicks and first key presses are never merged, however fast they come.
    void everyClickAndPressCounts() {
        PausingPanel panel;
        panel.Play([] {
            for (int i = 0; i < 10; ++i) {
                PostClick(Quarnel->Button8);
                PostKey(Quarnel->TrackBar1, QEvent::KeyPress, false);
                PostKey(Quarnel->TrackBar1, QEvent::KeyRelease, false);
                std::this_thread::sleep_for(milliseconds(10));
            }
        });
        QCOMPARE(panel.sent.size(), std::size_t{20});
    }

    // Characters typed into the entry box while the panel pauses all count, those flagged as
    // repeats too: only the repeats of a stepping key are merged.
    void typedCharactersAreNeverMerged() {
        PausingPanel panel;
        Quarnel->Edit1->clear();
        panel.Play([] {
            for (int i = 0; i < 5; ++i) {
                PostKey(Quarnel->TrackBar1, QEvent::KeyPress, false);  // a command and its pause
                PostKey(Quarnel->TrackBar1, QEvent::KeyRelease, false);
                for (int typed = 0; typed < 3; ++typed) PostTyped(Quarnel->Edit1, '1', typed > 0);
                std::this_thread::sleep_for(milliseconds(10));
            }
        });
        QCOMPARE(panel.sent.size(), std::size_t{5});
        QCOMPARE(Quarnel->Edit1->Text(), QString(15, QLatin1Char('1')));
    }

    // 10,000 digits and two "." typed in one batch of the window system's input (a program
    // typing, a backlog behind a busy panel): they arrive whole and in order, the second "."
    // refused, in a few changes of the box rather than one for each key, and nothing is sent.
    void longTypingArrivesInAFewChanges() {
        PausingPanel panel;
        // Under Wine the windows of the suites beside this one take the activation as they
        // appear: the box is the one the window hands its keys to, active or not.
        QVERIFY(QTest::qWaitForWindowExposed(Quarnel, 30000));
        Quarnel->Edit1->setFocus();
        QCOMPARE(Quarnel->focusWidget(), Quarnel->Edit1);
        Quarnel->Edit1->clear();
        int changes = 0;
        connect(Quarnel->Edit1, &QLineEdit::textChanged, [&] { ++changes; });
        const QString typed = "7." + QString(5000, QChar(u'1')) + "." + QString(5000, QChar(u'2'));
        QWindow* window = Quarnel->windowHandle();
        for (const QChar c : typed) {
            const int key = c == '.' ? int(Qt::Key_Period) : Qt::Key_0 + (c.unicode() - '0');
            qt_handleKeyEvent(window, QEvent::KeyPress, key, {}, QString(c));
            qt_handleKeyEvent(window, QEvent::KeyRelease, key, {}, QString(c));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!platform::TInputGate::Holding(), 30000);
        QCOMPARE(Quarnel->Edit1->Text(),
                 "7." + QString(5000, QChar(u'1')) + QString(5000, QChar(u'2')));
        QVERIFY2(changes <= 3, qPrintable(QString::number(changes)));
        QVERIFY(panel.sent.empty());
    }

    // Once the main window is closed, the input still queued is not delivered.
    void nothingAfterTheClose() {
        PausingPanel panel;
        panel.Play([] {
            for (int i = 0; i < 30; ++i) PostClick(Quarnel->Button8);
            QMetaObject::invokeMethod(
                Quarnel, [] { Quarnel->close(); }, Qt::QueuedConnection);
            for (int i = 0; i < 30; ++i) PostClick(Quarnel->Button8);
        });
        QCOMPARE(panel.sent.size(), std::size_t{30});
    }
};

QTEST_MAIN(PanelInputTest)
#include "tst_panel_input.moc"
