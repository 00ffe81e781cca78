#pragma once

// The settings store and the serial ports of a test's own, reached from outside the panel: the
// settings file under the test's XDG_CONFIG_HOME with port entries beside it (TestStorePosix.cpp,
// Linux), or the registry key of a throwaway Wine prefix with the COM ports (TestStoreWin32.cpp,
// Windows).
// Under Wine the COM ports are those tests/windows/wine-session sets in
// HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts.

#include <QString>
#include <string>

namespace testing {

// Stops the test unless the store is surely the test's own: emptying it must never reach a
// user's settings.
void RequireOwnStore();
// Removes every stored value and key.
void EmptyStore();
// Puts a text value in the store, as the panel would have written it.
void PlantValue(const char* group, const char* name, const QString& text);
// What the store holds now, read afresh; "<none>" when the value is missing.
QString StoredValue(const char* group, const char* name);
// Whether the store holds the key (the group of the settings file), read afresh.
bool KeyStored(const char* group);

// Makes every port number name a device of the test's own, so that no port ever reaches a
// system serial device. The in-memory device then sees these paths.
void PreparePorts();
// The device path port n names.
std::string PortPath(int n);

}  // namespace testing
