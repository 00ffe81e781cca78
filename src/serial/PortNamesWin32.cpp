#include "serial/PortNames.h"

namespace serial {

// The system's own name of COM port n, which also reaches ports numbered 10 and above.
std::string DevicePathForPort(std::uint16_t n) {
    return "\\\\.\\COM" + std::to_string(n);
}

}  // namespace serial
