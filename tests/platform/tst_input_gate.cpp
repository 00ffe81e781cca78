// The input gate's hold on a batch of window-system input: what waits is delivered in order, one
// event per turn of the event loop, and dropped once its window is shut out by a modal box or no
// longer shown; a close request takes its turn behind the input before it, unless asked twice. The
// batch is handed to the window as the window system's own input (the call QTest's window-level
// clicks make), one event after another without a turn between. (Under Wine this suite runs only
// inside tests/windows/wine-session, which sets COM1..COM14 in
// HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts.)
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "platform/Controls.h"
#include "platform/InputGate.h"

namespace {

// Under Wine the suites share one desktop with the others running beside them, whose windows
// take the activation as they appear: a shown window is waited for with room for a loaded machine,
// and nothing checked here needs this one to stay active.
constexpr int ExposeTimeoutMs = 30000;

struct Window {
    Window() {
        button.resize(80, 30);
        // A button with the focus lets a press go when its window is deactivated; this one takes
        // none, so each press's release still makes a click whatever window is active meanwhile.
        button.setFocusPolicy(Qt::NoFocus);
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
        button.show();
        ok = QTest::qWaitForWindowExposed(&button, ExposeTimeoutMs);
    }
    QPushButton button;
    int clicks = 0;
    bool ok = false;

    // A click in the batch; clicks a double-click interval apart, so each is one click.
    void Click() {
        static int time = 0;
        time += 1000;
        QWindow* handle = button.windowHandle();
        const QPointF at(40, 15);
        qt_handleMouseEvent(handle, at, handle->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, {}, time);
        qt_handleMouseEvent(handle, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, {}, time + 1);
    }
};

}  // namespace

class InputGateTest : public QObject {
    Q_OBJECT
private slots:
    void batchIsDeliveredInOrderOneEventPerTurn() {
        platform::TInputGate gate;
        Window window;
        QVERIFY(window.ok);
        for (int i = 0; i < 5; ++i) window.Click();
        QCOMPARE(window.clicks, 0);  // the first press went through; its release waits
        QCoreApplication::processEvents();
        QTRY_COMPARE(window.clicks, 5);
    }

    // A close (through the window system, as the close box's) while clicks wait.
    void closeTakesItsTurnBehindTheInput_data() {
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("clicks");
        QTest::newRow("asked once: the clicks first") << 1 << 5;
        QTest::newRow("asked twice: at once") << 2 << 0;
    }
    void closeTakesItsTurnBehindTheInput() {
        QFETCH(int, requests);
        QFETCH(int, clicks);
        platform::TInputGate gate;
        Window window;
        QVERIFY(window.ok);
        for (int i = 0; i < 5; ++i) window.Click();
        for (int i = 0; i < requests; ++i) window.button.windowHandle()->close();
        QCOMPARE(window.button.isVisible(), requests == 1);
        QTRY_VERIFY(!window.button.isVisible());
        QTRY_VERIFY(!platform::TInputGate::Holding());  // all that waited is delivered or dropped
        QCOMPARE(window.clicks, clicks);
    }

    void waitingInputIsDroppedWhenItsWindowCannotTakeIt_data() {
        QTest::addColumn<bool>("modalBox");
        QTest::newRow("shut out by a modal box") << true;
        QTest::newRow("hidden") << false;
    }
    void waitingInputIsDroppedWhenItsWindowCannotTakeIt() {
        QFETCH(bool, modalBox);
        platform::TInputGate gate;
        Window window;
        QVERIFY(window.ok);
        for (int i = 0; i < 5; ++i) window.Click();
        window.button.windowHandle()->close();  // waits behind the clicks, and goes with them
        QDialog box;
        if (modalBox) {
            box.setModal(true);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box, ExposeTimeoutMs));
        } else {
            window.button.hide();
        }
        QTRY_VERIFY(!platform::TInputGate::Holding());  // all that waited is delivered or dropped
        QCOMPARE(window.clicks, 0);
        QCOMPARE(window.button.isVisible(), modalBox);
        // Once the box is gone, new input reaches the window again.
        box.hide();
        window.button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.button, ExposeTimeoutMs));
        window.Click();
        QTRY_COMPARE(window.clicks, 1);
        QVERIFY(window.button.isVisible());
    }

    // A batch of typing: into an entry box the characters that wait go in as one change, each
    // through its key filter and in order with the keys between them (a Backspace); into any
    // other box one by one, every character still counted.
    void typedCharactersWaitAsOneRun_data() {
        QTest::addColumn<bool>("entryBox");
        QTest::newRow("entry box") << true;
        QTest::newRow("plain line edit") << false;
    }
    void typedCharactersWaitAsOneRun() {
        QFETCH(bool, entryBox);
        platform::TInputGate gate;
        QWidget window;
        window.resize(200, 40);
        QLineEdit* edit =
            entryBox ? new platform::TEdit(&window, {0, 0, 200, 30}, "") : new QLineEdit(&window);
        if (entryBox) {
            static_cast<platform::TEdit*>(edit)->OnKeyPress = [edit](QObject*, char& key) {
                if (key == '.' && static_cast<platform::TEdit*>(edit)->Text().contains('.'))
                    key = '\0';
            };
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, ExposeTimeoutMs));
        edit->setFocus();  // the box the window hands its keys to, active or not
        QCOMPARE(window.focusWidget(), edit);
        int changes = 0;
        connect(edit, &QLineEdit::textChanged, [&] { ++changes; });
        QWindow* handle = window.windowHandle();
        const auto type = [handle](const QString& text) {
            for (const QChar c : text) {
                const int key = c.toUpper().unicode();
                qt_handleKeyEvent(handle, QEvent::KeyPress, key, {}, QString(c));
                qt_handleKeyEvent(handle, QEvent::KeyRelease, key, {}, QString(c));
            }
        };
        type("1");  // delivered at once: what follows waits for its turn
        type(QString(300, QChar(u'5')) + "1.2.");
        qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_Backspace, {}, "\b");
        qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_Backspace, {}, "\b");
        type("3.4");
        QCOMPARE(edit->text(), QString("1"));
        QTRY_VERIFY_WITH_TIMEOUT(!platform::TInputGate::Holding(), 30000);
        QCOMPARE(edit->text(), "1" + QString(300, QChar(u'5')) + (entryBox ? "1.34" : "1.23.4"));
        if (entryBox)
            QCOMPARE(changes, 4);  // the first key, the runs before and after the Backspace, it
        else
            QCOMPARE(changes, 309);
    }
};

QTEST_MAIN(InputGateTest)
#include "tst_input_gate.moc"
