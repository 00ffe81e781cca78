#include "serial/ComPort.h"

#include <QMetaObject>
#include <algorithm>

#include "core/Exception.h"

namespace serial {
namespace {

// Where the user chooses a port's device.
constexpr const char* kWhereToChoose = "in Menu \u2192 Setup";

// The words shown when an open fails: the component's own first line, then what the user can do
// about it.
std::string OpenFailureCause(const OpenResult& result, const std::string& path,
                             const std::string& device, std::uint16_t portNumber) {
    switch (result.error) {
        case OpenError::NotFound: {
            std::string message = "ie_BadId - Specified comport doesn't exist\n";
            if (device == path) return message + "No such device: " + path;
            // The port's entry leads to a device that is not there: unplugged.
            return message + "The device chosen for port " + std::to_string(portNumber) +
                   " is unplugged: " + device + "\nPlug it in, or choose another under Device " +
                   kWhereToChoose;
        }
        case OpenError::Busy: {
            std::string message = "ie_Open - device already open";
            if (!result.holder.empty()) message += "\n" + device + " is held by " + result.holder;
            return message;
        }
        case OpenError::PermissionDenied: {
            if (!result.refusingFolder.empty()) {
                return "No permission to open " + device + "\nThe folder " + result.refusingFolder +
                       " on the way to it does not let you in: its owner, or the administrator, "
                       "can";
            }
            // Joining the group helps only when the group may use the device.
            if (!result.joiningGroupHelps) {
                return "No permission to open " + device +
                       "\nThe device's permissions do not allow it: a udev rule giving it to "
                       "your group, or the administrator, can";
            }
            const std::string group = result.group.empty() ? "dialout" : result.group;
            return "No permission to open " + device + "\nJoin its group " + group +
                   ": sudo usermod -aG " + group + " $USER, then log out and in";
        }
        case OpenError::None:
        case OpenError::Other:
            break;
    }
    std::string message = "Cannot open the serial device " + path;
    if (!result.detail.empty()) message += ": " + result.detail;
    return message;
}

std::string OpenFailureMessage(const OpenResult& result, const std::string& path,
                               std::uint16_t portNumber) {
    const std::string device = result.device.empty() ? path : result.device;
    std::string message = OpenFailureCause(result, path, device, portNumber);
    if (!result.advice.empty()) message += "\n" + result.advice;
    return message;
}

bool Fires(std::uint8_t reference, std::uint8_t status, std::uint8_t mask) {
    return ((reference ^ status) & mask) != 0;
}

}  // namespace

ComPort::ComPort(std::unique_ptr<SerialDevice> device, PathResolver resolver, QObject* parent)
    : QObject(parent), device_(std::move(device)), resolver_(std::move(resolver)) {
    device_->setLineChangeHandler([this] { onLineChange(); });
}

ComPort::~ComPort() {
    device_->setLineChangeHandler({});
    if (device_->isOpen()) device_->close();
}

std::uint16_t ComPort::ComNumber() const {
    return comNumber_;
}

void ComPort::SetComNumber(std::uint16_t portNumber) {
    if (portNumber == comNumber_) return;
    noticeLoss();
    deviceGone_ = false;  // the link moves on; the lost device is no longer the one in use
    if (state_ != TPortState::psOpen) {
        comNumber_ = portNumber;
        decideDevice();
        return;
    }
    closeDevice();  // the triggers stay, and the open below watches them on the new port
    comNumber_ = portNumber;
    decideDevice();
    openDevice();
}

bool ComPort::Open() const {
    return state_ == TPortState::psOpen;
}

void ComPort::SetOpen(bool open) {
    if (open) {
        ensureOpen();
        return;
    }
    noticeLoss();
    deviceGone_ = false;
    if (state_ == TPortState::psOpen) closeDevice();
}

TPortState ComPort::State() const {
    return state_;
}

void ComPort::PutBlock(const char* data, std::uint16_t count) {
    ensureOpen();
    if (count == 0) return;
    if (device_->write(data, count)) return;
    if (device_->isLost() || !device_->isOpen()) {
        const std::string path = openPath_;
        closeDevice();
        throwDeviceGone(path);
    }
    throw LinkError("Write failed on " + openPath_ + ": " + device_->errorText(),
                    {openPath_, LinkError::Stage::Write});
}

std::uint16_t ComPort::AddStatusTrigger(std::uint16_t type) {
    if (type != kStatusTrigger) {
        throw core::Exception("Unknown status trigger type " + std::to_string(type));
    }
    Trigger trigger;
    trigger.handle = nextHandle_++;
    trigger.type = type;
    triggers_.push_back(trigger);
    // The open is tried as the link requires, but its failure is left to the arming that comes
    // next: raising here would lose the handle, and with it the trigger for the whole run. A
    // lost device's pending error stays pending for the same reason.
    noticeLoss();
    if (state_ != TPortState::psOpen && !deviceGone_) tryOpenDevice();
    return trigger.handle;
}

void ComPort::SetStatusTrigger(std::uint16_t handle, std::uint8_t mask, bool activate) {
    // Armed before the open, so a port that will not open yet leaves the trigger waiting for the
    // first open that succeeds, which takes the reference.
    SetStatusTriggerWithoutOpen(handle, mask, activate);
    ensureOpen();
    Trigger& trigger = findTrigger(handle);
    trigger.reference = mask & lastStatus_;
    trigger.referencePending = false;
    // The reference equals the masked byte just now, so an arming alone never fires.
}

void ComPort::SetStatusTriggerWithoutOpen(std::uint16_t handle, std::uint8_t mask, bool activate) {
    Trigger& trigger = findTrigger(handle);
    trigger.mask = mask;
    trigger.armed = activate;
    noticeLoss();
    trigger.referencePending = state_ != TPortState::psOpen;
    if (!trigger.referencePending) trigger.reference = mask & lastStatus_;
}

bool ComPort::GetCTS() {
    noticeLoss();
    if (state_ != TPortState::psOpen) return false;
    readLines();
    scheduleTriggerCheck();
    return (lastStatus_ & ModemLine::Cts) != 0;
}

bool ComPort::GetDCD() {
    noticeLoss();
    if (state_ != TPortState::psOpen) return false;
    readLines();
    scheduleTriggerCheck();
    return (lastStatus_ & ModemLine::Dcd) != 0;
}

std::string ComPort::DevicePath() const {
    if (state_ == TPortState::psOpen) return openPath_;
    return chosenPath_ ? *chosenPath_ : resolver_(comNumber_);
}

void ComPort::decideDevice() {
    chosenPath_.reset();
    try {
        chosenPath_ = resolver_(comNumber_);
        // A number that names no device is asked again at each open, so that a device chosen
        // for it meanwhile is taken.
        if (chosenPath_->empty()) chosenPath_.reset();
    } catch (const core::Exception&) {  // NOLINT(bugprone-empty-catch): told at the next open
        // Left undecided: the next open asks again and tells the reason if it still holds.
    }
}

std::optional<LinkError> ComPort::tryOpenDevice() {
    try {
        if (!chosenPath_) chosenPath_ = resolver_(comNumber_);
    } catch (const core::Exception& error) {
        // The number names no device that can be told for sure: nothing is opened.
        state_ = TPortState::psClosed;
        return LinkError(error.Message(), {"port " + std::to_string(comNumber_),
                                           LinkError::Stage::Open, OpenError::Other});
    }
    if (chosenPath_->empty()) {
        chosenPath_.reset();
        state_ = TPortState::psClosed;
        const std::string port = "port " + std::to_string(comNumber_);
        return LinkError("No device is chosen for " + port + "\nChoose one for " + port +
                             " under Device " + kWhereToChoose + ", then press Save",
                         {port, LinkError::Stage::Open, OpenError::NotFound});
    }
    const std::string path = *chosenPath_;
    const OpenResult result = device_->open(path);
    if (!result) {
        if (device_->isOpen()) device_->close();
        state_ = TPortState::psClosed;
        return LinkError(OpenFailureMessage(result, path, comNumber_),
                         {path, LinkError::Stage::Open, result.error});
    }
    openPath_ = path;
    state_ = TPortState::psOpen;
    readLines();
    for (Trigger& trigger : triggers_) {
        if (!trigger.referencePending) continue;
        trigger.reference = trigger.mask & lastStatus_;
        trigger.referencePending = false;
    }
    // A trigger carried over from another port may differ from this port's lines already.
    scheduleTriggerCheck();
    return std::nullopt;
}

void ComPort::openDevice() {
    if (auto failure = tryOpenDevice()) throw std::move(*failure);
}

// The triggers stay as they are, armed state and reference, for the next open.
void ComPort::closeDevice() {
    device_->close();
    state_ = TPortState::psClosed;
}

// A device that cannot report its lines leaves the last byte as it was: treating "unknown" as
// "all lines dropped" would fire every armed trigger for nothing.
void ComPort::readLines() {
    if (const auto status = device_->modemStatus()) lastStatus_ = *status;
}

void ComPort::scheduleTriggerCheck() {
    if (checkScheduled_) return;
    const bool anyArmed = std::any_of(triggers_.begin(), triggers_.end(),
                                      [](const Trigger& trigger) { return trigger.armed; });
    if (!anyArmed) return;
    checkScheduled_ = true;
    // Queued, so a report never runs inside the call that changed the lines or the link, and it
    // still arrives while a modal box runs its own loop.
    QMetaObject::invokeMethod(this, &ComPort::checkTriggers, Qt::QueuedConnection);
}

// Reports one trigger per pass and queues another pass for the rest, so a handler that throws
// or changes the link leaves every other trigger in a sound state.
void ComPort::checkTriggers() {
    checkScheduled_ = false;
    if (state_ != TPortState::psOpen) return;
    const auto firing = std::find_if(triggers_.begin(), triggers_.end(), [this](const Trigger& t) {
        return t.armed && !t.referencePending && Fires(t.reference, lastStatus_, t.mask);
    });
    if (firing == triggers_.end()) return;
    firing->armed = false;
    const std::uint16_t handle = firing->handle;
    scheduleTriggerCheck();
    if (OnTriggerStatus) OnTriggerStatus(this, handle);
}

ComPort::Trigger& ComPort::findTrigger(std::uint16_t handle) {
    const auto found = std::find_if(triggers_.begin(), triggers_.end(),
                                    [handle](const Trigger& t) { return t.handle == handle; });
    if (found == triggers_.end())
        throw core::Exception("Unknown status trigger handle " + std::to_string(handle));
    return *found;
}

void ComPort::ensureOpen() {
    noticeLoss();
    if (state_ == TPortState::psOpen) return;
    if (!deviceGone_) {
        openDevice();
        return;
    }
    // A device lost while the link lay idle may be back by now, and is then used at once; only
    // one still missing tells of its loss.
    deviceGone_ = false;
    if (tryOpenDevice()) throwDeviceGone(gonePath_);
}

void ComPort::noticeLoss() {
    if (state_ != TPortState::psOpen) return;
    if (!device_->isLost() && device_->isOpen()) return;
    gonePath_ = openPath_;
    deviceGone_ = true;
    closeDevice();
}

void ComPort::onLineChange() {
    if (state_ != TPortState::psOpen) return;
    noticeLoss();
    if (state_ != TPortState::psOpen) return;
    readLines();
    scheduleTriggerCheck();
}

void ComPort::throwDeviceGone(const std::string& path) {
    throw LinkError("The serial device " + path + " is gone (unplugged?); the link is closed",
                    {path, LinkError::Stage::Gone});
}

}  // namespace serial
