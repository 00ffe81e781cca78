#include "serial/LineWatcherWin32.h"

#include <windows.h>

namespace serial {

namespace {

constexpr DWORD kWatchedEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;
constexpr DWORD kWatchedLines = MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON;
constexpr DWORD kPollIntervalMs = 10;

// The lines as the driver reports them, or false with the error number.
bool ReadLines(HANDLE device, DWORD& lines, DWORD& error) {
    if (::GetCommModemStatus(device, &lines)) return true;
    error = ::GetLastError();
    return false;
}

// An overlapped WaitCommEvent that the stop event can end. What became of it.
enum class Wait { Event, Stopped, Unsupported, Failed };

Wait WaitForEvent(HANDLE device, HANDLE stopEvent, DWORD& error) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent) {
        error = ::GetLastError();
        return Wait::Unsupported;
    }
    DWORD events = 0;
    Wait result = Wait::Event;
    if (!::WaitCommEvent(device, &events, &overlapped)) {
        error = ::GetLastError();
        if (error != ERROR_IO_PENDING) {
            result = IsDeviceLoss(error) ? Wait::Failed : Wait::Unsupported;
        } else {
            const HANDLE both[] = {stopEvent, overlapped.hEvent};
            const DWORD woken = ::WaitForMultipleObjects(2, both, FALSE, INFINITE);
            DWORD unused = 0;
            if (woken != WAIT_OBJECT_0 + 1) {
                // Stopped: the wait is ended and its end awaited, since it writes into
                // `events` and `overlapped` on this stack. A cleared event mask completes a
                // pending WaitCommEvent (Wine does not complete it on cancellation alone).
                ::SetCommMask(device, 0);
                ::CancelIoEx(device, &overlapped);
                ::GetOverlappedResult(device, &overlapped, &unused, TRUE);
                result = Wait::Stopped;
            } else if (!::GetOverlappedResult(device, &overlapped, &unused, FALSE)) {
                error = ::GetLastError();
                result = IsDeviceLoss(error) ? Wait::Failed : Wait::Unsupported;
            }
        }
    }
    ::CloseHandle(overlapped.hEvent);
    return result;
}

}  // namespace

// The errors that say the device is no longer there, as drivers report them: a USB adapter
// pulled out (ERROR_GEN_FAILURE, ERROR_DEVICE_NOT_CONNECTED, ERROR_FILE_NOT_FOUND,
// ERROR_INVALID_HANDLE, ERROR_BAD_COMMAND, ERROR_ACCESS_DENIED, or its pending I/O aborted), a
// pseudo-terminal under Wine whose other side has closed (ERROR_NOT_READY).
bool IsDeviceLoss(unsigned long error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_BAD_COMMAND:
        case ERROR_OPERATION_ABORTED:
        case ERROR_NOT_READY:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_HANDLE:
        case ERROR_DEV_NOT_EXIST:
            return true;
        default:
            return false;
    }
}

Win32LineWatcher::~Win32LineWatcher() {
    stop();
}

void Win32LineWatcher::start(void* device, Notify notify) {
    stop();
    device_ = device;
    notify_ = std::move(notify);
    // The first reading is taken here, before the port reads the lines of the fresh open, so a
    // change between the two cannot slip past both.
    DWORD lines = 0;
    DWORD error = 0;
    if (!ReadLines(device_, lines, error)) {
        // A device without modem lines has nothing to watch; one that fails is gone.
        if (IsDeviceLoss(error)) notify_(LineEvent::Failed);
        notify_ = {};
        return;
    }
    stopEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stopEvent_) return;
    thread_ = std::thread([this, lines] { run(lines); });
}

void Win32LineWatcher::stop() {
    if (thread_.joinable()) {
        ::SetEvent(stopEvent_);
        thread_.join();
    }
    if (stopEvent_) ::CloseHandle(stopEvent_);
    stopEvent_ = nullptr;
    notify_ = {};
}

void Win32LineWatcher::run(unsigned long lines) {
    const bool canWait = ::SetCommMask(device_, kWatchedEvents) != 0;
    bool waiting = canWait;
    bool failed = false;
    for (;;) {
        // The wait sees only changes after it begins: look once more just before it.
        DWORD now = 0;
        DWORD error = 0;
        if (!ReadLines(device_, now, error)) {
            failed = IsDeviceLoss(error);
            break;
        }
        if (((now ^ lines) & kWatchedLines) != 0) {
            lines = now;
            notify_(LineEvent::Changed);
        }
        if (waiting) {
            const Wait wait = WaitForEvent(device_, stopEvent_, error);
            if (wait == Wait::Stopped) break;
            if (wait == Wait::Failed) {
                failed = true;
                break;
            }
            if (wait == Wait::Unsupported) waiting = false;
        } else if (::WaitForSingleObject(stopEvent_, kPollIntervalMs) != WAIT_TIMEOUT) {
            break;
        }
    }
    if (canWait) ::SetCommMask(device_, 0);
    if (failed && ::WaitForSingleObject(stopEvent_, 0) == WAIT_TIMEOUT) notify_(LineEvent::Failed);
}

}  // namespace serial
