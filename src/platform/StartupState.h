#pragma once

namespace platform {

// Whether the system started the program minimised: on Windows the show state of the start-up
// information (a shortcut set to "Minimized"); X11 tells a program no such thing.
bool StartedMinimized();

}  // namespace platform
