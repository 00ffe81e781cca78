#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace serial {

// Modem-status byte, laid out as the system reports the input lines.
namespace ModemLine {
constexpr std::uint8_t Cts = 0x10;
constexpr std::uint8_t Dsr = 0x20;
constexpr std::uint8_t Ring = 0x40;
constexpr std::uint8_t Dcd = 0x80;
}  // namespace ModemLine

enum class OpenError {
    None,
    NotFound,          // no such device
    Busy,              // held by another program
    PermissionDenied,  // the user may not open it
    Other,
};

struct OpenResult {
    OpenError error = OpenError::None;
    std::string detail;  // the system's own words, for messages
    // What the user needs to act on a failure, each empty when unknown: the system device tried
    // when the path named it through a link; for Busy the program holding the device, as
    // "minicom (PID 4242)"; for PermissionDenied the device's group.
    std::string device;
    std::string holder;
    std::string group;
    // For PermissionDenied: whether joining the device's group would let the user in (the group
    // may read and write it, and it is not root's group).
    bool joiningGroupHelps = true;
    // For PermissionDenied: the folder on the way to the device that refused the user, when it
    // was a folder and not the device; the device's group is then unknown and no cure.
    std::string refusingFolder;
    // What a service of the system may have done to the device (brltty taking it, ModemManager
    // probing it) and the cure; empty when nothing is known.
    std::string advice;
    explicit operator bool() const { return error == OpenError::None; }
};

// The narrow face of one system serial device. The port component owns one and drives it; the
// real implementation sits on Qt SerialPort, the fake keeps everything in memory for tests.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Opens the device at `path` for reading and writing, not shared, at 9600 baud 8N1 with no
    // flow control and DTR and RTS raised.
    virtual OpenResult open(const std::string& path) = 0;

    // Discards output not yet transmitted and pending input, then releases the device.
    virtual void close() = 0;

    virtual bool isOpen() const = 0;

    // Hands every byte to the operating system's driver before returning, so a pause that follows
    // cannot hold them back. False when the device refuses them; errorText() then says why.
    virtual bool write(const char* data, std::size_t size) = 0;

    // The present modem-status byte, or nothing when the device cannot report its lines (a
    // pseudo-terminal has none). The port then keeps the byte it read last: "cannot tell" must not
    // look like every line dropping, which would fire the triggers.
    virtual std::optional<std::uint8_t> modemStatus() = 0;

    // True once the device has vanished under an open link (an adapter unplugged). The device has
    // then already released itself, so nothing keeps reporting errors; a later open clears it.
    virtual bool isLost() const = 0;

    // The last error in words, for messages.
    virtual std::string errorText() const = 0;

    // Called on the GUI thread, from the event loop, whenever the input lines may have changed,
    // and when the device has been lost under an open link.
    virtual void setLineChangeHandler(std::function<void()> handler) = 0;
};

}  // namespace serial
