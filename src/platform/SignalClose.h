#pragma once

#include <QObject>
#include <memory>

namespace platform {

// Ends the program the normal way when the system asks it to: the main window is closed on the
// GUI thread, so its OnClose runs (the link is closed, the settings are written), and the event
// loop ends with exit code 0. TApplication::Terminate does that part: nobody may be there to
// answer a box, so open boxes close, no new one is shown, and a start-up still under way ends in
// the close without showing the main window.
//
// On Linux (SignalClosePosix.cpp) the request is SIGTERM, SIGINT or SIGHUP. The signal handler only
// writes the signal's number into a socket pair; a QSocketNotifier hands it to the GUI thread,
// also inside the nested loop of an open box.
//
// On Windows (SignalCloseWin32.cpp) it is the end of the session (log-off, shut-down:
// WM_QUERYENDSESSION, then WM_ENDSESSION, by the end of which the close has run) and a WM_CLOSE
// that no close command of the window's own announced (taskkill without /F), seen by a native
// event filter.
//
// One object at a time; its destruction puts back what was there before.
class TSignalClose : public QObject {
    Q_OBJECT
public:
    // First thing in main: from here on none of the requests ends the program outright. Until an
    // object of this class takes them over, there is no window to close and nothing has been
    // written, so a request ends the program at once with exit code 0.
    static void EndAtOnceUntilTakenOver();

    TSignalClose();  // after the application object
    ~TSignalClose() override;
    TSignalClose(const TSignalClose&) = delete;
    TSignalClose& operator=(const TSignalClose&) = delete;

    // True once a request has come, known at once: also while the GUI thread works through
    // queued input before it reaches the request.
    static bool Requested();

private:
    struct Channel;  // how the request reaches the GUI thread, per platform
    std::unique_ptr<Channel> channel_;
};

}  // namespace platform
