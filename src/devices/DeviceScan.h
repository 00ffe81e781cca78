#pragma once

#include <string>
#include <vector>

#include "devices/Device.h"

namespace devices {

// One look at the system's serial devices, for MergeDevices.
//
// Linux: the ports Qt SerialPort reports (ttyUSB, ttyACM, the real ttyS and the like), the links
// in `serialFolder`'s by-id and by-path (udev's stable names) and the port entries com1 to com14.
// Windows: the COM ports with the names the system gives them.
Observation ObserveDevices(const std::string& serialFolder = "/dev/serial");

#ifndef _WIN32
// The folders whose changes show a device coming or going, or an entry made or removed, for a
// watch; those that do not exist yet are watched through the folder they will appear in.
std::vector<std::string> FoldersToWatch(const std::string& serialFolder = "/dev/serial");
#endif

}  // namespace devices
