#pragma once

#include <cstdint>
#include <string>

namespace serial {

// The system device that serial port number `n` names.
//
// Windows: "\\.\COM<n>".
// Elsewhere: the entry "com<n>" in the folder "Kavro Programs/Quarnel/ports" of the user's
// configuration folder ($XDG_CONFIG_HOME, or $HOME/.config), when it exists: usually a link to
// /dev/ttyUSB0, a pseudo-terminal or the like, so any device can stand in for any port number.
// A dangling link still counts: an unplugged adapter must read as a missing port rather than
// quietly falling through to another device. Without an entry: /dev/ttyS<n-1>, the system's own
// numbering of the built-in ports. An entry that cannot be looked at (the ports folder not
// searchable, a path too long) raises core::Exception naming the entry and the reason.
//
// The answer holds for the moment of the call: the port component asks when a port is chosen
// and keeps to the answer (ComPort).
std::string DevicePathForPort(std::uint16_t n);

#ifndef _WIN32
// The same, with `builtInPorts` in place of "/dev/ttyS" for a number without an entry (a test's
// stand-in for the built-in ports).
std::string DevicePathBesideBuiltIn(std::uint16_t n, const std::string& builtInPorts);
#endif

}  // namespace serial
