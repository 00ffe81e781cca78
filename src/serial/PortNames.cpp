#include "serial/PortNames.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/Exception.h"

namespace serial {

namespace {

std::filesystem::path ConfigFolder() {
    // A relative XDG_CONFIG_HOME is to be ignored, like an unset one.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) {
        const std::filesystem::path folder(xdg);
        if (folder.is_absolute()) return folder;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".config";
    }
    return {};
}

}  // namespace

std::string DevicePathForPort(std::uint16_t n) {
    const std::string number = std::to_string(n);
    if (const auto config = ConfigFolder(); !config.empty()) {
        const auto entry = config / "Kavro Programs" / "Quarnel" / "ports" / ("com" + number);
        struct stat info {};
        if (::lstat(entry.c_str(), &info) == 0) return entry.string();
        // Only an entry that is surely not there lets the built-in port stand in: one that cannot
        // be looked at (a folder the user may not search, a path too long) may well name another
        // device, and a command must never reach a device the user did not choose.
        if (errno != ENOENT && errno != ENOTDIR) {
            throw core::Exception("Cannot tell whether the port entry " + entry.string() +
                                  " exists: " + std::strerror(errno));
        }
    }
    // Port 0 names no port; "/dev/ttyS-1" then simply does not exist.
    return "/dev/ttyS" + std::to_string(int{n} - 1);
}

}  // namespace serial
