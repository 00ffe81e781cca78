#pragma once

#include <string>
#include <vector>

#include "devices/Device.h"

namespace devices {

// The devices one observation shows, each once: a port, its by-id and by-path links and the port
// entries that lead to it are one device; an entry that leads nowhere is its device, absent.
// USB devices come first, then the others, each group in the order of their names.
std::vector<Device> MergeDevices(const Observation& seen);

// The device as the list shows it: what it is, then what tells it apart, as
// "FTDI FT232R USB UART (serial A1B2C3, USB socket 1.2, ttyUSB0)",
// "USB Serial Port (COM3)" or "FTDI FT232R USB UART A1B2C3 (absent)".
std::string DeviceLabel(const Device& device);

}  // namespace devices
