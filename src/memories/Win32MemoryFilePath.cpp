#include <shlobj.h>
#include <windows.h>

#include <QDir>

#include "memories/MemoryFile.h"
#include "settings/StorePaths.h"

namespace memories {

QString MemoryFilePath() {
    // The roaming application data folder (%APPDATA%), as the shell knows it.
    PWSTR folder = nullptr;
    QString appData;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
        appData = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
    }
    CoTaskMemFree(folder);
    return appData + '/' + QLatin1String(settings::kOrganization) + '/' +
           QLatin1String(settings::kApplication) + QStringLiteral("/memories.csv");
}

}  // namespace memories
