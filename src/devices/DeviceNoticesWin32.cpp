/*
 * Turns the system's device-change messages into calls of `changed`. The object handed to the
 * caller is itself the event filter: it hooks into the application when built and unhooks when
 * destroyed, so the notices last as long as the caller keeps it.
 */
#include <windows.h>
// After windows.h, which it rests on.
#include <dbt.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include "devices/DeviceNotices.h"

namespace devices {
namespace {

// Windows tells every top-level window of a COM port's arrival and removal (WM_DEVICECHANGE).
class DeviceChangeFilter : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DeviceChangeFilter(std::function<void()> changed) : changed_(std::move(changed)) {
        // Needs the application object to exist already, since instance() is null before that.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DeviceChangeFilter() override {
        // At shutdown the application may be gone before this object, and then there is nothing to
        // unhook from.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    DeviceChangeFilter(const DeviceChangeFilter&) = delete;
    DeviceChangeFilter& operator=(const DeviceChangeFilter&) = delete;

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_DEVICECHANGE &&
            (msg->wParam == DBT_DEVICEARRIVAL || msg->wParam == DBT_DEVICEREMOVECOMPLETE ||
             msg->wParam == DBT_DEVNODES_CHANGED))
            changed_();
        // False lets the message travel on to Qt and the window it was meant for.
        return false;
    }

private:
    std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<QObject> WatchDeviceNotices(std::function<void()> changed) {
    return std::make_unique<DeviceChangeFilter>(std::move(changed));
}

}  // namespace devices
