#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serial/LinkError.h"
#include "serial/SerialDevice.h"

namespace serial {

enum class TPortState { psClosed, psOpen };

// The serial port component: one link to the receiver by port number, opened on demand, with the
// modem-status triggers that click tuning rests on. Every operation runs on the GUI thread and
// raises core::Exception on failure; a failure of the link itself (an open refused, a device
// gone, a write refused) as a LinkError that names it.
//
// The device a port number names is decided when the port is chosen, and kept: at the first open
// and when SetComNumber gives another number; the same number again keeps it. A port entry that
// vanishes later makes its device missing, as an unplug does, and its return makes it usable
// again; the number never turns into another device meanwhile. (A number whose device cannot be
// told is decided at the next open that can tell it; until then every open fails with the
// reason.)
//
// A device that vanishes under the open link (an adapter unplugged) closes the link at once,
// keeping the triggers as a close does. The next operation that needs the link (SetOpen(true),
// PutBlock, SetStatusTrigger) opens it again when the device is back, and otherwise raises one
// error saying the device is gone; later ones try the open as usual. AddStatusTrigger leaves
// that error to the next of them. SetOpen(false) and a change of port number drop it.
class ComPort : public QObject {
    Q_OBJECT
public:
    // The device a port number names; raises core::Exception when that cannot be told, which
    // fails the open with its message.
    using PathResolver = std::function<std::string(std::uint16_t portNumber)>;
    using TriggerStatusHandler = std::function<void(ComPort* port, std::uint16_t handle)>;

    static constexpr std::uint16_t kStatusTrigger = 1;  // the only trigger type there is

    explicit ComPort(std::unique_ptr<SerialDevice> device, PathResolver resolver,
                     QObject* parent = nullptr);
    ~ComPort() override;

    std::uint16_t ComNumber() const;
    // A different number moves an open link to the new port, triggers and all; on a closed link
    // it only sets the number. If the open on the new port fails, the link stays closed with the
    // new number and the triggers wait for the next open that succeeds.
    void SetComNumber(std::uint16_t portNumber);

    bool Open() const;
    void SetOpen(bool open);
    TPortState State() const;

    // Opens a closed link, then hands exactly the first `count` bytes to the device in one write,
    // which returns once the system's driver holds them.
    void PutBlock(const char* data, std::uint16_t count);

    // Both open a closed link first. Adding returns handles counting from 1. Arming stores the
    // mask and takes mask AND the modem-status byte last read as the reference; activate false
    // disarms. Triggers outlive the link: a close keeps each one with its armed state and
    // reference, and the next open that succeeds, on whatever port number, watches them again.
    //
    // Neither loses its work to a port that will not open. Adding then still makes the trigger
    // and returns its handle without raising (the arming that follows raises the open error).
    // Arming then still stores the mask and arms the trigger, and raises the open error; the
    // reference is taken from the lines at the first open that succeeds.
    std::uint16_t AddStatusTrigger(std::uint16_t type);
    void SetStatusTrigger(std::uint16_t handle, std::uint8_t mask, bool activate);
    // The same arming without opening a closed link, and so without raising: the trigger waits,
    // armed, for the next open that succeeds, which takes the reference.
    void SetStatusTriggerWithoutOpen(std::uint16_t handle, std::uint8_t mask, bool activate);

    // Read the lines afresh; a closed link reads "not asserted" and is not opened.
    bool GetCTS();
    bool GetDCD();

    // Raised on the GUI thread, from the event loop (also a modal box's), never inside the call
    // that caused the change: once per arming of a trigger whose watched lines differ from its
    // reference, after the trigger has been disarmed. An exception it lets escape reaches the
    // application's event dispatch like any other handler's.
    TriggerStatusHandler OnTriggerStatus;

    // The device the link is open on, or else the one the next open will use.
    std::string DevicePath() const;

private:
    struct Trigger {
        std::uint16_t handle = 0;
        std::uint16_t type = 0;
        std::uint8_t mask = 0;
        std::uint8_t reference = 0;
        bool armed = false;
        bool referencePending = false;  // armed on a closed link: the next open takes it
    };

    // Decides the device the current port number names, when that can be told.
    void decideDevice();
    // Opens the device on the current port number; the failure, or nothing.
    std::optional<LinkError> tryOpenDevice();
    void openDevice();
    void closeDevice();
    void readLines();
    void scheduleTriggerCheck();
    void checkTriggers();
    Trigger& findTrigger(std::uint16_t handle);

    // Opens a closed link for the operations that open on demand. After a loss, an open that
    // fails raises the one "device gone" error in place of its own.
    void ensureOpen();
    // Notices a device that vanished under the open link: closes the link (saving the triggers)
    // and leaves one "device gone" error pending for the next operation that needs the link.
    void noticeLoss();
    void onLineChange();
    [[noreturn]] void throwDeviceGone(const std::string& path);

    std::unique_ptr<SerialDevice> device_;
    PathResolver resolver_;
    std::uint16_t comNumber_ = 1;
    std::optional<std::string> chosenPath_;  // the device comNumber_ names, once decided
    TPortState state_ = TPortState::psClosed;
    std::uint8_t lastStatus_ = 0;
    std::vector<Trigger> triggers_;  // kept as they are across closes and port changes
    std::uint16_t nextHandle_ = 1;
    bool checkScheduled_ = false;
    std::string openPath_;     // the path the link is open on
    bool deviceGone_ = false;  // a lost device's error not yet raised
    std::string gonePath_;
};

}  // namespace serial
