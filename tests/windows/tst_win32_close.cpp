// A close that another program or the session asks for, under Wine: a WM_CLOSE posted to the main
// window (what taskkill without /F sends) and the session's end (WM_QUERYENDSESSION, then
// WM_ENDSESSION) close the main window as its close box does: its OnClose runs and the event loop
// of Run ends. A program takes one such request: CTest runs each case in a process of its own.
#include <windows.h>

#include <QTest>
#include <QTimer>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/SignalClose.h"

using namespace platform;

class Win32CloseTest : public QObject {
    Q_OBJECT

    int closes = 0;

    // The main window, created as the entry creates it; `request` runs once the loop runs.
    void RunAndAsk(const std::function<void(HWND)>& request) {
        TForm* main = nullptr;
        Application().CreateForm<TForm>(main, [this] {
            auto* form = new TForm;
            form->OnClose = [this](QObject*, TCloseAction&) { ++closes; };
            return form;
        });
        QTimer::singleShot(0, [&] { request(reinterpret_cast<HWND>(main->winId())); });
        // Should the request go unheard, the test ends all the same.
        QTimer::singleShot(10000, [] { Application().Terminate(); });
        Application().Run();
    }

private slots:
    void initTestCase() {
        Application().SetDialogHook([](const QString&, const QString& text, TMsgDlgType) {
            QFAIL(qPrintable("a box: " + text));
        });
    }

    void postedClose() {
        TSignalClose requests;
        RunAndAsk([](HWND window) { QVERIFY(::PostMessageW(window, WM_CLOSE, 0, 0)); });
        QVERIFY(TSignalClose::Requested());
        QCOMPARE(closes, 1);
    }

    // The close has run by the time WM_ENDSESSION is answered: the process may end then.
    void sessionEnd() {
        TSignalClose requests;
        int closesWhenAnswered = -1;
        RunAndAsk([&](HWND window) {
            QCOMPARE(::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
            QCOMPARE(closes, 0);
            ::SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            closesWhenAnswered = closes;
        });
        QVERIFY(TSignalClose::Requested());
        QCOMPARE(closesWhenAnswered, 1);
    }
};

QTEST_MAIN(Win32CloseTest)
#include "tst_win32_close.moc"
