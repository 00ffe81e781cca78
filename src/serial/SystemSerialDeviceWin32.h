#pragma once

#include "serial/LineWatcherWin32.h"
#include "serial/SerialDevice.h"
#include "serial/WatcherNews.h"

namespace serial {

// The system's serial device through the Win32 communications API. Lives on the GUI thread; only
// its line watcher runs on a thread of its own.
//
// The port is opened not shared and overlapped (the watcher's wait and a write may be under way
// at once), at 9600 baud 8N1, no flow control, DTR and RTS raised. A write waits until the driver
// has taken every byte. The link is output only: what the receiver sends stays in the driver's
// input queue, which is bounded and cleared at close. A device that vanishes under the open link
// (a write or the watcher's wait fails with an error IsDeviceLoss names) is released at once and
// counts as lost.
class Win32SerialDevice : public SerialDevice {
public:
    Win32SerialDevice() = default;
    ~Win32SerialDevice() override;
    Win32SerialDevice(const Win32SerialDevice&) = delete;
    Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;

    OpenResult open(const std::string& path) override;
    void close() override;
    bool isOpen() const override;
    bool write(const char* data, std::size_t size) override;
    std::optional<std::uint8_t> modemStatus() override;
    bool isLost() const override;
    std::string errorText() const override;
    void setLineChangeHandler(std::function<void()> handler) override;

private:
    // Applies the line settings to the freshly opened handle: 0 or the Win32 error.
    unsigned long configure();
    void becomeLost();
    void release();
    void onWatcherEvent(LineEvent event);

    void* handle_ = nullptr;     // the open port, or nullptr
    void* writeDone_ = nullptr;  // the event an overlapped write signals
    WatcherNews watcherNews_{[this](LineEvent event) { onWatcherEvent(event); }};
    Win32LineWatcher lineWatcher_;  // after its news: stopped before the news goes
    std::function<void()> lineChangeHandler_;
    std::string errorText_;
    bool lost_ = false;
    bool linesUnavailable_ = false;
};

}  // namespace serial
