#pragma once

#include <memory>

#include "serial/SerialDevice.h"

namespace serial {

// The system's own serial device: Qt SerialPort on Linux (QtSerialDevice), the Win32
// communications API on Windows (Win32SerialDevice). CMake builds the one of the platform.
std::unique_ptr<SerialDevice> MakeSystemSerialDevice();

}  // namespace serial
