// The close on request, Windows: the end of the session and a WM_CLOSE from outside the program.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <atomic>

#include "platform/Application.h"
#include "platform/SignalClose.h"

namespace platform {

namespace {

std::atomic<bool> requested{false};

// Once: every top-level window hears of the session's end.
void CloseOnRequest() {
    if (requested.exchange(true)) return;
    Application().Terminate();
}

// The message's answer. A posted message (taskkill's WM_CLOSE) has no one waiting for an answer,
// and the filter is given no place for it.
void Answer(qintptr* result, qintptr value) {
    if (result) *result = value;
}

}  // namespace

// Sees every message of the GUI thread's windows before Qt does.
//
// A close of the window's own (its close box, Alt+F4, Close in its system menu or on the taskbar)
// comes as WM_SYSCOMMAND SC_CLOSE, which then sends WM_CLOSE: that one goes on to the window as
// usual. A WM_CLOSE that nothing announced comes from outside (taskkill without /F, Task
// Manager): it ends the program as a request that nobody may be there to answer a box for.
//
// At the end of the session the program agrees to WM_QUERYENDSESSION and closes within
// WM_ENDSESSION, since the process ends once that message has been answered.
struct TSignalClose::Channel : QAbstractNativeEventFilter {
    HWND announcedClose = nullptr;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        switch (msg->message) {
            case WM_SYSCOMMAND:
                if ((msg->wParam & 0xFFF0) == SC_CLOSE) announcedClose = msg->hwnd;
                return false;
            case WM_CLOSE:
                if (msg->hwnd == announcedClose) {
                    announcedClose = nullptr;
                    return false;
                }
                CloseOnRequest();
                Answer(result, 0);
                return true;
            case WM_QUERYENDSESSION:
                Answer(result, TRUE);
                return true;
            case WM_ENDSESSION:
                if (msg->wParam) CloseOnRequest();
                Answer(result, 0);
                return true;
            default:
                return false;
        }
    }
};

// Before a window exists no session-end or close message can reach the program: nothing to hold.
void TSignalClose::EndAtOnceUntilTakenOver() {}

TSignalClose::TSignalClose() : channel_(std::make_unique<Channel>()) {
    QCoreApplication::instance()->installNativeEventFilter(channel_.get());
}

TSignalClose::~TSignalClose() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(channel_.get());
}

bool TSignalClose::Requested() {
    return requested;
}

}  // namespace platform
