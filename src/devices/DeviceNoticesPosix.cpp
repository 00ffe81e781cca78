#include <QFileInfo>
#include <QFileSystemWatcher>

#include "devices/DeviceNotices.h"
#include "devices/DeviceScan.h"

namespace devices {
namespace {

// The folders of FoldersToWatch that exist, watched again after each change, so that one that
// appears (/dev/serial with the first USB serial device) is watched from then on.
class FolderWatch : public QFileSystemWatcher {
public:
    explicit FolderWatch(std::function<void()> changed) : changed_(std::move(changed)) {
        connect(this, &QFileSystemWatcher::directoryChanged, this, [this] {
            watchAll();
            changed_();
        });
        watchAll();
    }

private:
    void watchAll() {
        const QStringList watched = directories();
        for (const std::string& folder : FoldersToWatch()) {
            const QString path = QString::fromStdString(folder);
            if (!watched.contains(path) && QFileInfo(path).isDir()) addPath(path);
        }
    }

    std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<QObject> WatchDeviceNotices(std::function<void()> changed) {
    return std::make_unique<FolderWatch>(std::move(changed));
}

}  // namespace devices
