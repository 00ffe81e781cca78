/*
 * Works out where the download plugin lies and loads it from there: DownloadPluginFile gives the
 * tests' path if one was set, else a path built from the program's own folder, and
 * LoadDownloadPlugin asks for it afresh on each call.
 */
#include "schedule-window/DownloadPluginFile.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/PluginLoading.h"

namespace {

// Empty while no test has named a file.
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
    return platform::LoadPlugin<download::DownloadPlugin>(
        file, QDir::toNativeSeparators(file),
        QStringLiteral("Downloads cannot be loaded from %1: %2"),
        QStringLiteral("it is not Quarnel's download plugin"));
}
