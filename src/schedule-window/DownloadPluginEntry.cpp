// The plugin's entry: the panel loads it with QPluginLoader and asks it for a download.
#include <QObject>

#include "schedule-window/Download.h"
#include "schedule-window/HttpsDownload.h"

namespace download {

class DownloadPluginEntry : public QObject, public DownloadPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUARNEL_DOWNLOAD_PLUGIN_IID)
    Q_INTERFACES(download::DownloadPlugin)
public:
    std::unique_ptr<Download> MakeDownload(bool loopbackHttp) override {
        return std::make_unique<HttpsDownload>(loopbackHttp);
    }
};

}  // namespace download

#include "DownloadPluginEntry.moc"
