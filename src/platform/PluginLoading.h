#pragma once

#include <QObject>
#include <QPluginLoader>
#include <QString>

#include "core/Result.h"

namespace platform {

// Loads the plugin in `file` and hands back its entry as `Interface`. A failure says, after
// `cannotLoad` (a text with %1 for the file as shown and %2 for the reason), why: the loader's
// own reason, or `notOurs` when the file holds another plugin.
template <class Interface>
core::Result<Interface*> LoadPlugin(const QString& file, const QString& shownFile,
                                    const QString& cannotLoad, const QString& notOurs) {
    QPluginLoader loader(file);
    QObject* entry = loader.instance();
    if (auto* plugin = qobject_cast<Interface*>(entry)) return plugin;
    const QString reason = entry ? notOurs : loader.errorString();
    return core::Failure{cannotLoad.arg(shownFile, reason).toStdString()};
}

}  // namespace platform
