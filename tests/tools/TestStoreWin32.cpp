// Runs under Wine only inside tests/windows/wine-session, which sets COM1..COM14 in
// HKEY_LOCAL_MACHINE\Software\Wine\Ports before any program starts.
#include <windows.h>

#include <QtGlobal>

#include "core/Win32Text.h"
#include "settings/StorePaths.h"
#include "tools/TestStore.h"

namespace testing {

namespace {

std::wstring KeyPath(const char* group) {
    return core::Utf16(std::string(settings::kApplicationKey) + "\\" + group);
}

}  // namespace

void RequireOwnStore() {
    // The key is the user's own real settings key: only a throwaway Wine prefix may be emptied.
    if (qEnvironmentVariable("QUARNEL_THROWAWAY_REGISTRY") != "1")
        qFatal(
            "QUARNEL_THROWAWAY_REGISTRY=1 must say that the registry is a throwaway one "
            "(the Wine session of tests/windows sets it)");
}

void EmptyStore() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, core::Utf16(settings::kApplicationKey).c_str());
}

void PlantValue(const char* group, const char* name, const QString& text) {
    const std::wstring value = text.toStdWString();
    ::RegSetKeyValueW(HKEY_CURRENT_USER, KeyPath(group).c_str(), core::Utf16(name).c_str(), REG_SZ,
                      value.c_str(), static_cast<DWORD>((value.size() + 1) * 2));
}

QString StoredValue(const char* group, const char* name) {
    wchar_t text[4096];
    DWORD bytes = sizeof(text);
    if (::RegGetValueW(HKEY_CURRENT_USER, KeyPath(group).c_str(), core::Utf16(name).c_str(),
                       RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return "<none>";
    return QString::fromWCharArray(text);
}

bool KeyStored(const char* group) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(group).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// COM ports need nothing: the in-memory device opens whatever name it is given.
void PreparePorts() {}

std::string PortPath(int n) {
    return "\\\\.\\COM" + std::to_string(n);
}

}  // namespace testing
