#pragma once

#include <string>

namespace devices {

// What the system tells of its running programs (Linux's /proc), for the messages about a device.

// Whether a program of this name runs ("brltty", "ModemManager"), whoever runs it.
bool ProgramRuns(const std::string& name);

// A program other than this one that has `device` open, as "minicom (PID 4242)"; empty when none
// is seen. Only the user's own programs can be seen.
std::string ProgramHolding(const std::string& device);

}  // namespace devices
