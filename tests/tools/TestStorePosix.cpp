/*
 * Keeps values and port entries in one folder tree, whose root is looked up from the environment
 * on every call. Values are written through QSettings by organization and application, but read
 * back by explicit file path, so both must lead to the same file. RequireOwnStore has to pass
 * before anything is emptied.
 */
#include <QDir>
#include <QFile>
#include <QSettings>

#include "settings/StorePaths.h"
#include "tools/TestStore.h"

namespace testing {

namespace {

QString ConfigFolder() {
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

}  // namespace

void RequireOwnStore() {
    // The store is emptied by removing the whole folder: never one that is not the test's own
    // (unset, the folder would be the current one).
    if (ConfigFolder().isEmpty())
        qFatal("XDG_CONFIG_HOME must name a folder of the test's own (ctest sets one)");
}

// Port entries live in the same tree and go too, so PreparePorts must run again afterwards.
void EmptyStore() {
    QDir(ConfigFolder()).removeRecursively();
}

void PlantValue(const char* group, const char* name, const QString& text) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settings::kOrganization,
                    settings::kApplication);
    store.setValue(QString(group) + '/' + name, text);
    store.sync();
}

QString StoredValue(const char* group, const char* name) {
    QSettings store(ConfigFolder() + "/Kavro Programs/Quarnel.conf", QSettings::IniFormat);
    return store.value(QString(group) + '/' + name, "<none>").toString();
}

// Only top-level groups are listed: with "a/b/name" stored, "a" is found but "a/b" is not.
bool KeyStored(const char* group) {
    QSettings store(ConfigFolder() + "/Kavro Programs/Quarnel.conf", QSettings::IniFormat);
    return store.childGroups().contains(group);
}

void PreparePorts() {
    QDir().mkpath(ConfigFolder() + "/Kavro Programs/Quarnel/ports");
    for (int n = 1; n <= 14; ++n) {
        QFile entry(QString::fromStdString(PortPath(n)));
        // Opening for writing creates the entry as an empty file, which needs the folder made
        // above.
        entry.open(QIODevice::WriteOnly);
    }
}

std::string PortPath(int n) {
    return (ConfigFolder() + "/Kavro Programs/Quarnel/ports/com" + QString::number(n))
        .toStdString();
}

}  // namespace testing
