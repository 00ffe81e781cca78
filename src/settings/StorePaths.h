#pragma once

#include <QString>

#include "core/ProgramFolder.h"

namespace settings {

// The names of the store. On Windows it is the registry key
// HKEY_CURRENT_USER\Software\Kavro Programs\Quarnel (RegistryWin32.cpp), on Linux the INI file
// $XDG_CONFIG_HOME/Kavro Programs/Quarnel.conf (~/.config when XDG_CONFIG_HOME is not set).
inline constexpr const char* kOrganization = core::kVendorFolder;
inline constexpr const char* kApplication = core::kProgramFolder;

// The registry path of the application key; the keys that TRegistry opens lie below it.
inline constexpr core::JoinedText<64> kApplicationKeyText{"Software\\", core::kVendorFolder, "\\",
                                                          core::kProgramFolder};
inline constexpr const char* kApplicationKey = kApplicationKeyText.text;

// The settings file (Linux only).
QString SettingsFilePath();

}  // namespace settings
