#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing {

// A program of a given name (a copy of sleep), for the messages that name a service or a holder:
// with a device, it holds that device open exclusively, as a terminal program does.
class RunningProgram {
public:
    RunningProgram(const std::string& folder, const std::string& name,
                   const std::string& device = {}) {
        const std::string program = folder + "/" + name;
        std::error_code ignored;
        std::filesystem::copy_file("/bin/sleep", program,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!device.empty()) {
                const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY);
                if (held < 0 || ::ioctl(held, TIOCEXCL) != 0) ::_exit(126);
            }
            ::execl(program.c_str(), name.c_str(), "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(started[1]);
        char ignoredByte;
        while (pid_ > 0 && ::read(started[0], &ignoredByte, 1) < 0 && errno == EINTR) {
        }
        ::close(started[0]);
        std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
        std::getline(comm, running_);
        ok_ = running_ == name;
    }
    ~RunningProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool ok() const { return ok_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string running_;
    bool ok_ = false;
};

}  // namespace testing
