#pragma once

#include <QString>

namespace settings {

// QSettings names of the store: native format, user scope. On Windows this is the registry key
// HKEY_CURRENT_USER\Software\Kavro Programs\Quarnel, elsewhere the INI file
// $XDG_CONFIG_HOME/Kavro Programs/Quarnel.conf (~/.config when XDG_CONFIG_HOME is not set).
inline constexpr char kOrganization[] = "Kavro Programs";
inline constexpr char kApplication[] = "Quarnel";

// The registry path of the application key; the keys that TRegistry opens lie below it.
inline constexpr char kApplicationKey[] = "Software\\Kavro Programs\\Quarnel";

// Where the store lives: the settings file, or the registry path on Windows.
QString SettingsFilePath();

}  // namespace settings
