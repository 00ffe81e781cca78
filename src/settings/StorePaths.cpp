#include "settings/StorePaths.h"

#include <QStandardPaths>

namespace settings {

QString SettingsFilePath() {
    // Where QSettings puts the file, worked out without a QSettings object: making one reads the
    // file, and the file may be one that must not be opened (a FIFO would block).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QLatin1String(kOrganization) + '/' + QLatin1String(kApplication) + ".conf";
}

}  // namespace settings
