#pragma once

#include <string>

#include "devices/Device.h"

namespace devices {

// What the system's own services may do to a serial device, and what the user can do about it.

// The USB-serial chip the device is built on when it is one that brltty, the Braille display
// service, takes for a Braille display ("CH340"); empty otherwise. Told by its USB ids, or by its
// by-id name when the ids are unknown (an absent device).
std::string BrailleLookalikeChip(const Device& device);

// Why a device of such a chip vanished while brltty runs, and how to keep brltty off it without
// going without brltty.
std::string BrlttyAdvice(const Device& device, const std::string& chip);

// Whether ModemManager probes the device with AT commands when it appears: a USB modem-class
// device (ttyACM).
bool ModemManagerMayProbe(const Device& device);

// How to mark the device as ignored by ModemManager.
std::string ModemManagerAdvice(const Device& device);

}  // namespace devices
