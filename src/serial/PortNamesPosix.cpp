#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "serial/PortNames.h"

namespace serial {

namespace {

// The folder of the port entries, below the user's configuration folder.
constexpr core::JoinedText<64> kPortsFolder{core::kVendorFolder, "/", core::kProgramFolder,
                                            "/ports"};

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

std::string PortEntryPath(std::uint16_t n) {
    const auto config = ConfigFolder();
    if (config.empty()) return {};
    return Below(Below(config, kPortsFolder.text), "com" + std::to_string(n));
}

std::string DevicePathForPort(std::uint16_t n) {
    std::string entry = PortEntryPath(n);
    if (entry.empty()) return {};
    struct stat info {};
    if (::lstat(entry.c_str(), &info) == 0) return entry;
    // Only an entry that is surely not there names no device: one that cannot be looked at (a
    // folder the user may not search, a path too long) may well name one, and the reason is told.
    if (errno != ENOENT && errno != ENOTDIR) {
        throw core::Exception("Cannot tell whether the port entry " + entry +
                              " exists: " + std::strerror(errno));
    }
    return {};
}

void SetDeviceForPort(std::uint16_t n, const std::string& device) {
    const std::string entry = PortEntryPath(n);
    if (entry.empty()) throw core::Exception("No configuration folder for the port entries");
    const std::filesystem::path path(entry);
    const std::filesystem::path fresh = path.string() + ".new";
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::remove(fresh, error);
    error.clear();
    std::filesystem::create_symlink(device, fresh, error);
    // The rename puts the new link in the old one's place at once.
    if (!error) std::filesystem::rename(fresh, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        throw core::Exception("Cannot make the port entry " + entry + ": " + error.message());
    }
}

}  // namespace serial
