#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace devices {

// The system's notices that serial devices came or went, or that a port entry changed: a watch on
// /dev, /dev/serial and the ports folder on Linux (inotify), the window system's device-change
// broadcast on Windows. `changed` runs on the GUI thread, maybe several times for one change.
std::unique_ptr<QObject> WatchDeviceNotices(std::function<void()> changed);

}  // namespace devices
