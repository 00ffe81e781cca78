/*
 * Answers false on every call, without asking the system anything.
 */
#include "platform/StartupState.h"

namespace platform {

bool StartedMinimized() {
    return false;
}

}  // namespace platform
