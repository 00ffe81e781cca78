/*
 * Reduces the show state handed over at process start to a yes or no.
 */
#include <windows.h>

#include "platform/StartupState.h"

namespace platform {

bool StartedMinimized() {
    STARTUPINFOW info{};
    info.cb = sizeof(info);
    ::GetStartupInfoW(&info);
    // Without this flag, wShowWindow carries no value to go by.
    if ((info.dwFlags & STARTF_USESHOWWINDOW) == 0) return false;
    switch (info.wShowWindow) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            return true;
        default:
            return false;
    }
}

}  // namespace platform
