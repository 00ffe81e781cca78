#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "serial/SerialDevice.h"

namespace serial {

// An in-memory serial device for tests and benches. It records what the port does to it and
// lets the test play the hardware: which paths fail to open, refused writes, an unplugged
// adapter, and the modem-status lines.
//
// The event log holds, in order:
//   "open:<path>"          a successful open
//   "open-failed:<path>"   an open refused by setOpenFailure()
//   "write:<bytes>"        a write accepted, the bytes verbatim
//   "write-refused:<bytes>" a write refused by setRefuseWrites() or lost by loseOnNextWrite()
//   "close"                a close of the open device
//   "lost"                 the device vanished (it has then released itself, without "close")
class FakeSerialDevice : public SerialDevice {
public:
    OpenResult open(const std::string& path) override;
    void close() override;
    bool isOpen() const override;
    bool write(const char* data, std::size_t size) override;
    std::optional<std::uint8_t> modemStatus() override;
    bool isLost() const override;
    std::string errorText() const override;
    void setLineChangeHandler(std::function<void()> handler) override;

    // --- what happened
    const std::vector<std::string>& events() const { return events_; }
    const std::vector<std::string>& writes() const { return writes_; }
    // Every open attempt, failed ones included.
    const std::vector<std::string>& openAttempts() const { return openAttempts_; }
    int closeCount() const { return closeCount_; }
    int modemStatusReads() const { return modemStatusReads_; }
    const std::string& openPath() const { return openPath_; }
    void clearRecords();

    // --- the hardware
    // Opens of `path` fail with `error` until clearOpenFailure(path).
    void setOpenFailure(const std::string& path, OpenError error, std::string detail = {});
    // The same with everything a real device would tell (the holder, the group, ...).
    void setOpenFailure(const std::string& path, OpenResult failure);
    void clearOpenFailure(const std::string& path);

    // Writes are refused, with `reason` as the error text, while set.
    void setRefuseWrites(bool refuse, std::string reason = "Resource temporarily unavailable");

    // The next write finds the device gone: it fails and the device releases itself.
    void loseOnNextWrite();

    // The device vanishes now and releases itself; with `notify` the port hears of it as a real
    // device would tell it, through the line-change handler.
    void loseDevice(bool notify);

    // Sets the modem-status byte of every path; while open, the port is told of the change.
    void setModemStatus(std::uint8_t status);
    // Sets the byte of one path only, as if each port had its own lines.
    void setModemStatus(const std::string& path, std::uint8_t status);

    // A device without modem lines (like a pseudo-terminal) reports none.
    void setCanReportLines(bool canReport);

private:
    void becomeLost();
    void notifyIfOpenOn(const std::string& path);

    bool open_ = false;
    bool lost_ = false;
    bool refuseWrites_ = false;
    bool loseOnNextWrite_ = false;
    bool canReportLines_ = true;
    std::string openPath_;
    std::string errorText_;
    std::string refuseReason_;
    std::uint8_t defaultStatus_ = 0;
    std::map<std::string, std::uint8_t> pathStatus_;
    std::map<std::string, OpenResult> openFailures_;
    std::function<void()> lineChangeHandler_;

    std::vector<std::string> events_;
    std::vector<std::string> writes_;
    std::vector<std::string> openAttempts_;
    int closeCount_ = 0;
    int modemStatusReads_ = 0;
};

}  // namespace serial
