#pragma once

#include <cstdint>
#include <string>

namespace serial {

// The system device that serial port number `n` names.
//
// Windows: "\\.\COM<n>".
// Elsewhere: the entry "com<n>" in the folder "Kavro Programs/Quarnel/ports" of the user's
// configuration folder ($XDG_CONFIG_HOME, or $HOME/.config), when it exists: a link to the
// device's stable name (/dev/serial/by-id/...) that the setup window makes, a pseudo-terminal or
// any device a user linked by hand. A dangling link still counts: an unplugged adapter must read
// as a missing port rather than quietly falling through to another device. Without an entry the
// number names no device: the empty path, which opens nothing. An entry that cannot be looked at
// (the ports folder not searchable, a path too long) raises core::Exception naming the entry and
// the reason.
//
// The answer holds for the moment of the call: the port component asks when a port is chosen
// and keeps to the answer (ComPort).
std::string DevicePathForPort(std::uint16_t n);

#ifndef _WIN32
// Where port `n`'s entry lives (whether or not it exists); empty when there is no configuration
// folder.
std::string PortEntryPath(std::uint16_t n);

// Makes port `n`'s entry a link to `device`, in one step: a command meanwhile finds the old
// entry or the new one, never none. Raises core::Exception with the reason when it cannot.
void SetDeviceForPort(std::uint16_t n, const std::string& device);
#endif

}  // namespace serial
