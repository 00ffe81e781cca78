#include <QStandardPaths>

#include "memories/MemoryFile.h"
#include "settings/StorePaths.h"

namespace memories {

QString MemoryFilePath() {
    // The settings file's folder, Kavro Programs, holds the program's own folder beside it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QLatin1String(settings::kOrganization) + '/' + QLatin1String(settings::kApplication) +
           QStringLiteral("/memories.csv");
}

}  // namespace memories
