#include "serial/PortNames.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace serial {

#ifdef _WIN32

std::string DevicePathForPort(std::uint16_t n) {
    return "\\\\.\\COM" + std::to_string(n);
}

#else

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
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(entry, error))) {
            return entry.string();
        }
    }
    // Port 0 names no port; "/dev/ttyS-1" then simply does not exist.
    return "/dev/ttyS" + std::to_string(int{n} - 1);
}

#endif

}  // namespace serial
