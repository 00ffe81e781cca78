#include "settings/StorePaths.h"

#include <QSettings>

namespace settings {

QString SettingsFilePath() {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kOrganization,
                          kApplication);
    return store.fileName();
}

}  // namespace settings
