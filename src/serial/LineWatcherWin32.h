#pragma once

#include <functional>
#include <thread>

#include "serial/LineEvent.h"

namespace serial {

// Watches the modem-status input lines (CTS, DSR, DCD, ring indicator) of an open serial device
// on a thread of its own, and tells of each change. Windows only.
//
// The thread waits in an overlapped WaitCommEvent on EV_CTS | EV_DSR | EV_RLSD | EV_RING, and a
// stop event wakes it. Where the driver has no such wait, it reads the lines every 10 ms instead.
// Either way it tells only of a change, never of a read that found the lines as before. A device
// that vanishes (the wait fails with an error IsDeviceLoss names) ends the watch with one Failed;
// a device without lines ends it quietly.
class Win32LineWatcher {
public:
    // Called on the watcher's own thread: it must only hand the news on.
    using Notify = std::function<void(LineEvent)>;

    Win32LineWatcher() = default;
    ~Win32LineWatcher();
    Win32LineWatcher(const Win32LineWatcher&) = delete;
    Win32LineWatcher& operator=(const Win32LineWatcher&) = delete;

    // Watches `device`, a handle opened with FILE_FLAG_OVERLAPPED that must stay open until
    // stop() has returned. A device without lines is not watched; one that fails at once is told
    // as Failed before this returns.
    void start(void* device, Notify notify);
    // Ends the watch and waits for the thread; nothing is told after it returns.
    void stop();

private:
    void run(unsigned long lines);

    void* device_ = nullptr;
    void* stopEvent_ = nullptr;
    Notify notify_;
    std::thread thread_;
};

// Whether a Win32 error of a wait or a write on an open port means the device has gone. Errors of
// a device that is there (a write's time limit, a bad parameter) are not.
bool IsDeviceLoss(unsigned long error);

}  // namespace serial
