#pragma once

#include <QString>

namespace settings {

// The names of the store. On Windows it is the registry key
// HKEY_CURRENT_USER\Software\Kavro Programs\Quarnel (Win32Registry.cpp), on Linux the INI file
// $XDG_CONFIG_HOME/Kavro Programs/Quarnel.conf (~/.config when XDG_CONFIG_HOME is not set).
inline constexpr char kOrganization[] = "Kavro Programs";
inline constexpr char kApplication[] = "Quarnel";

// The registry path of the application key; the keys that TRegistry opens lie below it.
inline constexpr char kApplicationKey[] = "Software\\Kavro Programs\\Quarnel";

// The settings file (Linux only).
QString SettingsFilePath();

}  // namespace settings
