#pragma once

// Root meets the refusals of an ordinary user (file modes, TIOCEXCL) only without some of its
// capabilities. Linux only.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace testing {

// Takes capabilities out of this thread's effective set while it lives, so that root meets the
// refusals an ordinary user meets (root passes TIOCEXCL and file modes). Nothing to do for an
// ordinary user.
class WithoutCapabilities {
public:
    explicit WithoutCapabilities(const std::vector<int>& capabilities) {
        if (::geteuid() != 0) return;
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            ok_ = false;
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (const int capability : capabilities) {
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        }
        ok_ = ::syscall(SYS_capset, &header_, reduced) == 0;
        dropped_ = ok_;
    }
    ~WithoutCapabilities() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutCapabilities(const WithoutCapabilities&) = delete;
    WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;

    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool ok_ = true;
    bool dropped_ = false;
};

}  // namespace testing
