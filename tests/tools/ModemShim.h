#pragma once

// Driving the modem lines of a pseudo-terminal through the modem shim (modem_shim.c): a program
// built with quarnel_use_modem_shim() restarts itself with the shim preloaded, then plays the
// lines by writing the file the shim reads.

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "serial/SerialDevice.h"

namespace testing {

inline bool ModemShimLoaded() {
    return ::dlsym(RTLD_DEFAULT, "quarnel_modem_shim_loaded") != nullptr;
}

// How many threads wait in the shim's TIOCMIWAIT now, ready to see the next change.
inline int ModemShimWaiters() {
    const auto* waiters =
        static_cast<const int*>(::dlsym(RTLD_DEFAULT, "quarnel_modem_shim_waiters"));
    return waiters ? __atomic_load_n(waiters, __ATOMIC_SEQ_CST) : 0;
}

// Call first thing in main: starts the program again with the shim preloaded, unless it is in
// place already. Returns only when it is (or when the restart failed, which ModemShimLoaded()
// then tells).
inline void RestartWithModemShim(char** argv) {
    // Once only: a shim that will not load must not make the program restart for ever.
    if (ModemShimLoaded() || ::getenv("QUARNEL_MODEM_SHIM_RESTARTED")) return;
    ::setenv("QUARNEL_MODEM_SHIM_RESTARTED", "1", 1);
    std::string preload = QUARNEL_MODEM_SHIM_PATH;
    if (const char* others = ::getenv("LD_PRELOAD"); others && *others) {
        preload += std::string(":") + others;
    }
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    ::perror("restarting with the modem shim");
}

// The lines every pseudo-terminal reports while this lives, as a modem-status byte. Create it
// before any port opens: the shim learns the file's name from the environment.
class PlayedLines {
public:
    explicit PlayedLines(std::filesystem::path file) : file_(std::move(file)) {
        ::setenv("QUARNEL_MODEM_LINES", file_.c_str(), 1);
        set(0);
    }
    ~PlayedLines() {
        ::unsetenv("QUARNEL_MODEM_LINES");
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    PlayedLines(const PlayedLines&) = delete;
    PlayedLines& operator=(const PlayedLines&) = delete;

    // Written whole and renamed into place, so a reader never sees half a file.
    void set(std::uint8_t status) {
        status_ = status;
        std::string words;
        if (status & serial::ModemLine::Cts) words += "cts ";
        if (status & serial::ModemLine::Dsr) words += "dsr ";
        if (status & serial::ModemLine::Dcd) words += "dcd ";
        if (status & serial::ModemLine::Ring) words += "ri ";
        if (waitSupported_) words += "wait ";
        const std::filesystem::path next = file_.string() + ".next";
        std::ofstream(next) << words << '\n';
        std::filesystem::rename(next, file_);
    }

    // Whether the pseudo-terminals let a program wait for line changes (TIOCMIWAIT) or make it
    // read the lines in turn; takes effect at the next open.
    void setWaitSupported(bool supported) {
        waitSupported_ = supported;
        set(status_);
    }

private:
    std::filesystem::path file_;
    std::uint8_t status_ = 0;
    bool waitSupported_ = false;
};

}  // namespace testing
