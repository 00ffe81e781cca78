#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Ends the program the normal way when it is asked to by SIGTERM, SIGINT or SIGHUP: the main
// window is closed on the GUI thread, so its OnClose runs (the link is closed, the settings are
// written), and the event loop ends with exit code 0. The signal handler only writes the
// signal's number into a socket pair; a QSocketNotifier hands it to the GUI thread, also inside
// the nested loop of an open box, and TApplication::Terminate does the rest: nobody may be there
// to answer a box, so open boxes close, no new one is shown, and a start-up still under way
// ends in the close without showing the main window.
//
// Elsewhere than on Unix it does nothing. One object at a time; its destruction puts the
// handlers back that were there before.
class TSignalClose : public QObject {
    Q_OBJECT
public:
    // First thing in main: from here on none of these signals ends the program by the signal.
    // Until an object of this class takes them over, there is no window to close and nothing
    // has been written, so a signal ends the program at once with exit code 0.
    static void EndAtOnceUntilTakenOver();

    TSignalClose();  // after the application object
    ~TSignalClose() override;
    TSignalClose(const TSignalClose&) = delete;
    TSignalClose& operator=(const TSignalClose&) = delete;

    // True once a signal has come, set by the handler itself: known at once, also while the GUI
    // thread works through queued input before it reaches the socket.
    static bool Requested();

private:
    void Receive();

    int sockets_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
