#pragma once

#include <QSerialPort>

#include "serial/LineWatcherPosix.h"
#include "serial/SerialDevice.h"
#include "serial/WatcherNews.h"

namespace serial {

// The system's serial device, through Qt SerialPort. Lives on the GUI thread; only its line
// watcher runs on a thread of its own.
//
// The link is output only, so input is dropped as it arrives: memory stays bounded and the port
// keeps watching the device, which is how a hang-up (an adapter unplugged, a pseudo-terminal's
// master closed) gets noticed. A lost device is closed at once, since Qt keeps reporting errors
// on a hung-up port for as long as it stays open.
class QtSerialDevice : public SerialDevice {
public:
    QtSerialDevice();
    ~QtSerialDevice() override;
    QtSerialDevice(const QtSerialDevice&) = delete;
    QtSerialDevice& operator=(const QtSerialDevice&) = delete;

    OpenResult open(const std::string& path) override;
    void close() override;
    bool isOpen() const override;
    bool write(const char* data, std::size_t size) override;
    std::optional<std::uint8_t> modemStatus() override;
    bool isLost() const override;
    std::string errorText() const override;
    void setLineChangeHandler(std::function<void()> handler) override;

    // How the lines of the open device are watched, for tests and benches: Stopped when the
    // device has no lines to watch or is not open.
    LineWatcher::Mode lineWatch() const { return lineWatcher_.mode(); }

private:
    void onError(QSerialPort::SerialPortError error);
    bool hasHungUp() const;
    void becomeLost();
    void release();
    void dropInput();
    void rememberError();

    // The watcher runs from open to release; what it tells reaches the handler on the GUI thread.
    void startLineWatcher();
    void stopLineWatcher();
    void onWatcherEvent(LineWatcher::Event event);

    QSerialPort port_;
    WatcherNews watcherNews_{[this](LineWatcher::Event event) { onWatcherEvent(event); }};
    LineWatcher lineWatcher_;  // after its news: stopped before the news goes
    std::function<void()> lineChangeHandler_;
    std::string errorText_;
    bool lost_ = false;
    bool linesUnavailable_ = false;
    bool releasing_ = false;
    bool writing_ = false;
    bool lossSeen_ = false;  // a hang-up seen while Qt was inside a write
};

}  // namespace serial
