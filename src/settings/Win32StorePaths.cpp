/*
 * Puts memories.csv in the kApplication folder under kOrganization, inside the folder APPDATA
 * names.
 */
#include "settings/StorePaths.h"

namespace settings {

QString MemoriesFilePath() {
    return qEnvironmentVariable("APPDATA") + '\\' + QLatin1String(kOrganization) + '\\' +
           QLatin1String(kApplication) + "\\memories.csv";
}

}  // namespace settings
