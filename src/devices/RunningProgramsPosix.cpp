/*
 * Answers both questions by walking the numbered folders of /proc until the first match. One
 * compares the command name of each process, the other the device numbers behind its open
 * descriptors. A process whose descriptors may not be read is passed over.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "devices/RunningPrograms.h"

namespace devices {
namespace {

// The running processes, each as its /proc folder.
template <typename Visit>
void EachProcess(Visit visit) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid.front()))) continue;
        // A visitor returns true to end the walk.
        if (visit(entry.path(), pid)) return;
    }
}

// The kernel keeps at most 15 characters in comm, so a longer name comes back cut. Empty when the
// file cannot be read.
std::string CommandOf(const std::filesystem::path& process) {
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

bool ProgramRuns(const std::string& name) {
    bool runs = false;
    EachProcess([&](const std::filesystem::path& process, const std::string&) {
        runs = CommandOf(process) == name;
        return runs;
    });
    return runs;
}

std::string ProgramHolding(const std::string& device) {
    struct stat wanted {};
    if (::stat(device.c_str(), &wanted) != 0 || !S_ISCHR(wanted.st_mode)) return {};
    const std::string self = std::to_string(::getpid());
    std::string holder;
    EachProcess([&](const std::filesystem::path& process, const std::string& pid) {
        if (pid == self) return false;
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(process / "fd", error)) {
            struct stat open {};
            if (::stat(fd.path().c_str(), &open) != 0) continue;
            // Comparing device numbers instead of paths finds the holder whether it opened
            // /dev/ttyUSB0 or a by-id link to it.
            if (S_ISCHR(open.st_mode) && open.st_rdev == wanted.st_rdev) {
                const std::string name = CommandOf(process);
                // With a name the result is "minicom (PID 4242)", without one just "PID 4242".
                holder = name.empty() ? "PID " : name + " (PID ";
                holder += pid;
                if (!name.empty()) holder += ')';
                return true;
            }
        }
        return false;
    });
    return holder;
}

}  // namespace devices
