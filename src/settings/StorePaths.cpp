#include "settings/StorePaths.h"

#include <QSettings>
#include <QStandardPaths>

namespace settings {

QString SettingsFilePath() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where QSettings puts the file, worked out without a QSettings object: making one reads the
    // file, and the file may be one that must not be opened (a FIFO would block).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QLatin1String(kOrganization) + '/' + QLatin1String(kApplication) + ".conf";
#else
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganization,
                          kApplication);
    return store.fileName();
#endif
}

}  // namespace settings
