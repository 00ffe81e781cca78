#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "serial/PortNames.h"

namespace serial {

namespace {

// A name below a folder, one separator between them.
std::string Below(std::string folder, const std::string& name) {
    if (!folder.ends_with('/')) folder += '/';
    return folder + name;
}

std::string ConfigFolder() {
    // A relative XDG_CONFIG_HOME is to be ignored, like an unset one.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return Below(home, ".config");
    return {};
}

}  // namespace

std::string DevicePathForPort(std::uint16_t n) {
    return DevicePathBesideBuiltIn(n, "/dev/ttyS");
}

std::string DevicePathBesideBuiltIn(std::uint16_t n, const std::string& builtInPorts) {
    const std::string number = std::to_string(n);
    if (const auto config = ConfigFolder(); !config.empty()) {
        const std::string entry = Below(config, std::string(core::kVendorFolder) + '/' +
                                                    core::kProgramFolder + "/ports/com" + number);
        struct stat info {};
        if (::lstat(entry.c_str(), &info) == 0) return entry;
        // Only an entry that is surely not there lets the built-in port stand in: one that cannot
        // be looked at (a folder the user may not search, a path too long) may well name another
        // device, and a command must never reach a device the user did not choose.
        if (errno != ENOENT && errno != ENOTDIR) {
            throw core::Exception("Cannot tell whether the port entry " + entry +
                                  " exists: " + std::strerror(errno));
        }
    }
    // Port 0 names no port; "/dev/ttyS-1" then simply does not exist.
    return builtInPorts + std::to_string(int{n} - 1);
}

}  // namespace serial
