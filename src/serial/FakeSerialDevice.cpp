/*
 * Simulates a serial device in memory: calls on the device and conditions set by a test meet in
 * the same few flags, and what happens is appended to an event log. A successful open sets the
 * path that later status reads and notifications depend on. Closing and losing the device both
 * clear that path, but a loss also sets a flag that lasts until an open succeeds. The line-change
 * handler runs synchronously, inside the call that changed the state.
 */
#include "serial/FakeSerialDevice.h"

namespace serial {

OpenResult FakeSerialDevice::open(const std::string& path) {
    openAttempts_.push_back(path);
    // A refused open returns before the state changes, so an earlier open or loss stays in force.
    if (const auto failure = openFailures_.find(path); failure != openFailures_.end()) {
        events_.push_back("open-failed:" + path);
        errorText_ = failure->second.detail;
        return failure->second;
    }
    open_ = true;
    lost_ = false;  // the adapter is back
    openPath_ = path;
    events_.push_back("open:" + path);
    return {};
}

void FakeSerialDevice::close() {
    // A close after a loss, or a second close, is neither counted nor logged.
    if (!open_) return;
    open_ = false;
    openPath_.clear();
    ++closeCount_;
    events_.push_back("close");
}

bool FakeSerialDevice::isOpen() const {
    return open_;
}

bool FakeSerialDevice::write(const char* data, std::size_t size) {
    const std::string bytes(data, size);
    if (!open_) {
        errorText_ = "the device is not open";
        return false;
    }
    // Tested before refuseWrites_, so a loss wins when both are set. A write while closed returns
    // earlier and leaves the loss armed.
    if (loseOnNextWrite_) {
        loseOnNextWrite_ = false;
        events_.push_back("write-refused:" + bytes);
        errorText_ = "Input/output error";
        becomeLost();
        return false;
    }
    if (refuseWrites_) {
        events_.push_back("write-refused:" + bytes);
        errorText_ = refuseReason_;
        return false;
    }
    writes_.push_back(bytes);
    events_.push_back("write:" + bytes);
    return true;
}

std::optional<std::uint8_t> FakeSerialDevice::modemStatus() {
    // Counted first, so reads that yield no value count too.
    ++modemStatusReads_;
    if (!open_ || !canReportLines_) return std::nullopt;
    const auto own = pathStatus_.find(openPath_);
    return own != pathStatus_.end() ? own->second : defaultStatus_;
}

bool FakeSerialDevice::isLost() const {
    return lost_;
}

std::string FakeSerialDevice::errorText() const {
    return errorText_;
}

void FakeSerialDevice::setLineChangeHandler(std::function<void()> handler) {
    lineChangeHandler_ = std::move(handler);
}

void FakeSerialDevice::clearRecords() {
    // Only the records go: open state, error text and configured failures stay.
    events_.clear();
    writes_.clear();
    openAttempts_.clear();
    closeCount_ = 0;
    modemStatusReads_ = 0;
}

void FakeSerialDevice::setOpenFailure(const std::string& path, OpenError error,
                                      std::string detail) {
    OpenResult failure;
    failure.error = error;
    failure.detail = std::move(detail);
    openFailures_[path] = std::move(failure);
}

void FakeSerialDevice::setOpenFailure(const std::string& path, OpenResult failure) {
    openFailures_[path] = std::move(failure);
}

void FakeSerialDevice::clearOpenFailure(const std::string& path) {
    openFailures_.erase(path);
}

void FakeSerialDevice::setRefuseWrites(bool refuse, std::string reason) {
    refuseWrites_ = refuse;
    refuseReason_ = std::move(reason);
}

void FakeSerialDevice::loseOnNextWrite() {
    loseOnNextWrite_ = true;
}

void FakeSerialDevice::loseDevice(bool notify) {
    if (!open_) return;
    errorText_ = "Input/output error";
    // The state changes before the handler runs, so a handler that asks finds the device closed
    // and lost.
    becomeLost();
    if (notify && lineChangeHandler_) lineChangeHandler_();
}

void FakeSerialDevice::setModemStatus(std::uint8_t status) {
    defaultStatus_ = status;
    // Without this, a path given its own byte earlier would keep it and miss the new one.
    pathStatus_.clear();
    if (open_ && lineChangeHandler_) lineChangeHandler_();
}

void FakeSerialDevice::setModemStatus(const std::string& path, std::uint8_t status) {
    pathStatus_[path] = status;
    notifyIfOpenOn(path);
}

void FakeSerialDevice::setCanReportLines(bool canReport) {
    canReportLines_ = canReport;
}

void FakeSerialDevice::becomeLost() {
    lost_ = true;
    open_ = false;
    openPath_.clear();
    events_.push_back("lost");
}

void FakeSerialDevice::notifyIfOpenOn(const std::string& path) {
    if (open_ && openPath_ == path && lineChangeHandler_) lineChangeHandler_();
}

}  // namespace serial
