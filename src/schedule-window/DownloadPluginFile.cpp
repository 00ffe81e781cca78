#include "schedule-window/DownloadPluginFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace {

QString& FileForTests() {
    static QString file;
    return file;
}

}  // namespace

QString DownloadPluginFile() {
    if (!FileForTests().isEmpty()) return FileForTests();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" QUARNEL_DOWNLOAD_FOLDER "/" QUARNEL_DOWNLOAD_FILE));
}

void SetDownloadPluginFileForTests(const QString& file) {
    FileForTests() = file;
}

core::Result<download::DownloadPlugin*> LoadDownloadPlugin() {
    const QString file = DownloadPluginFile();
    QPluginLoader loader(file);
    QObject* entry = loader.instance();
    auto* plugin = qobject_cast<download::DownloadPlugin*>(entry);
    if (plugin) return plugin;
    const QString reason =
        entry ? QStringLiteral("it is not Quarnel's download plugin") : loader.errorString();
    return core::Failure{QStringLiteral("Downloads cannot be loaded from %1: %2")
                             .arg(QDir::toNativeSeparators(file), reason)
                             .toStdString()};
}
