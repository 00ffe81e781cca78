#include "remote/ListenerPluginFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace {

QString& FileForTests() {
    static QString file;
    return file;
}

}  // namespace

QString ListenerPluginFile() {
    if (!FileForTests().isEmpty()) return FileForTests();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" QUARNEL_LISTENER_FOLDER "/" QUARNEL_LISTENER_FILE));
}

void SetListenerPluginFileForTests(const QString& file) {
    FileForTests() = file;
}

core::Result<remote::ListenerPlugin*> LoadListenerPlugin() {
    const QString file = ListenerPluginFile();
    QPluginLoader loader(file);
    QObject* entry = loader.instance();
    auto* plugin = qobject_cast<remote::ListenerPlugin*>(entry);
    if (plugin) return plugin;
    const QString reason = entry ? QStringLiteral("it is not Quarnel's remote-control listener")
                                 : loader.errorString();
    return core::Failure{QStringLiteral("Remote control cannot be loaded from %1: %2")
                             .arg(file, reason)
                             .toStdString()};
}
