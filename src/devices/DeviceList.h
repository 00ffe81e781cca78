#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/AdapterFinder.h"
#include "devices/Device.h"

namespace devices {

// The list of the system's serial devices, and its one owner: built when made, and built again
// whenever the system tells of a device coming or going or an entry changing (DeviceNotices;
// nothing is polled). Made only when a window needs it.
class DeviceList : public QObject {
    Q_OBJECT
public:
    explicit DeviceList(QObject* parent = nullptr);

    const std::vector<Device>& Devices() const { return devices_; }
    // The device port `n`'s entry names; null when it names none.
    const Device* ForPort(std::uint16_t n) const;
    // The device of this stable name; null when the list has none.
    const Device* Named(const std::string& stableName) const;

    // Builds the list again now.
    void Refresh();

    // What the system's services did to the devices just gone: one advice each (brltty taking a
    // Braille lookalike chip), until the next change.
    const std::vector<std::string>& Advice() const { return advice_; }

signals:
    // The list has changed.
    void Changed();

private:
    std::unique_ptr<QObject> notices_;
    QTimer settle_;  // gathers the burst of notices one plug-in makes
    QElapsedTimer clock_;
    QuickVanishWatch vanish_;
    std::vector<Device> devices_;
    std::vector<std::string> advice_;
};

}  // namespace devices
