#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Ends the program the normal way when it is asked to by SIGTERM, SIGINT or SIGHUP: the main
// window is closed on the GUI thread, so its OnClose runs (the link is closed, the settings are
// written), and the event loop ends with exit code 0. The signal handler only writes the
// signal's number into a socket pair; a QSocketNotifier hands it to the GUI thread.
//
// A signal that comes before the main window is up (during its OnCreate or OnShow, while an
// error box of theirs is open) closes it as soon as it is. Nobody may be there to answer a box
// during a close by signal: its errors go to standard error instead (or to the dialog hook that
// a test set), and when OnClose fails the program ends all the same.
//
// Elsewhere than on Unix it does nothing. One object at a time; its destruction puts the
// handlers back that were there before.
class TSignalClose : public QObject {
    Q_OBJECT
public:
    TSignalClose();  // after the application object
    ~TSignalClose() override;
    TSignalClose(const TSignalClose&) = delete;
    TSignalClose& operator=(const TSignalClose&) = delete;

private:
    void Receive();
    void CloseMainForm();

    int sockets_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    bool closing_ = false;
    bool pending_ = false;
};

}  // namespace platform
