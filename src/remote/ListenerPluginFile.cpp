/*
 * Resolves the listener plugin's path and loads it from there; a path set by a test suite takes
 * precedence over the one built from the program's folder.
 */
#include "remote/ListenerPluginFile.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/PluginLoading.h"

namespace {

// A function-local static, so the getter and the setter share one value; while it is empty there
// is no override.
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
    return platform::LoadPlugin<remote::ListenerPlugin>(
        file, file, QStringLiteral("Remote control cannot be loaded from %1: %2"),
        QStringLiteral("it is not Quarnel's remote-control listener"));
}
