// The store as the registry itself, through the registry API: every value a REG_SZ, texts UTF-8
// on the panel's side and UTF-16 in the registry (Windows).
// Registry.h comes before windows.h, whose macro HKEY_CURRENT_USER would replace the name of
// TRootKey's value; below, HKEY_CURRENT_USER is that macro.
#include "settings/Registry.h"
// The registry API.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/Exception.h"
#include "core/Win32Text.h"
#include "settings/StorePaths.h"

namespace settings {

namespace {

// The full path of a key below the application key, from the root, without a trailing
// backslash; nothing for any other path (the application key itself included) or an empty part.
std::optional<std::string> KeyBelowApplication(const std::string& key) {
    std::string_view path = key;
    if (path.starts_with('\\')) path.remove_prefix(1);  // a path from the root
    if (path.ends_with('\\')) path.remove_suffix(1);
    const std::string prefix = std::string(kApplicationKey) + "\\";
    if (!path.starts_with(prefix) || path.size() == prefix.size()) return std::nullopt;
    if (path.find("\\\\") != std::string_view::npos) return std::nullopt;
    return std::string(path);
}

// The open key, closed when it goes.
class OpenedKey {
public:
    OpenedKey(const std::string& path, REGSAM access) {
        status_ = ::RegOpenKeyExW(HKEY_CURRENT_USER, core::Utf16(path).c_str(), 0, access, &key_);
    }
    ~OpenedKey() {
        if (status_ == ERROR_SUCCESS) ::RegCloseKey(key_);
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    explicit operator bool() const { return status_ == ERROR_SUCCESS; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
    LSTATUS status_ = ERROR_INVALID_HANDLE;
};

[[noreturn]] void FailWrite(const std::string& name) {
    throw core::Exception("Failed to set data for '" + name + "'");
}

}  // namespace

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    const std::optional<std::string> path = KeyBelowApplication(key);
    if (!path) return false;
    HKEY opened = nullptr;
    const std::wstring widePath = core::Utf16(*path);
    const LSTATUS status =
        canCreate
            ? ::RegCreateKeyExW(HKEY_CURRENT_USER, widePath.c_str(), 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &opened, nullptr)
            : ::RegOpenKeyExW(HKEY_CURRENT_USER, widePath.c_str(), 0, KEY_QUERY_VALUE, &opened);
    if (status != ERROR_SUCCESS) return false;
    ::RegCloseKey(opened);
    group_ = *path;
    keyOpen_ = true;
    return true;
}

// Each read and write opens the key afresh, as the file store reads the file afresh: another
// program's change (or the key's removal) meanwhile is seen, never a stale handle.
std::string TRegistry::ReadString(const std::string& name) {
    if (!keyOpen_) return {};
    const OpenedKey key(group_, KEY_QUERY_VALUE);
    if (!key) return {};
    const std::wstring valueName = core::Utf16(name);
    for (;;) {
        DWORD type = 0;
        DWORD bytes = 0;
        LSTATUS status =
            ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &bytes);
        if (status == ERROR_FILE_NOT_FOUND) return {};
        if (status != ERROR_SUCCESS) return {};
        // An expandable string reads as its text, not expanded; any other type is no text.
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw core::Exception("Invalid data type for '" + name + "'");
        std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(text.data()), &read);
        if (status == ERROR_MORE_DATA) continue;  // grown meanwhile
        if (status != ERROR_SUCCESS) return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw core::Exception("Invalid data type for '" + name + "'");
        // The stored text ends at its first terminating zero, if it has one.
        text.resize(read / sizeof(wchar_t));
        if (const auto end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
        return core::Utf8(text);
    }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!keyOpen_) FailWrite(name);
    const OpenedKey key(group_, KEY_SET_VALUE);
    if (!key) FailWrite(name);
    const std::wstring text = core::Utf16(value);
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (::RegSetValueExW(key.get(), core::Utf16(name).c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(text.c_str()), bytes) != ERROR_SUCCESS)
        FailWrite(name);
}

void TRegistry::CloseKey() {
    keyOpen_ = false;
    group_.clear();
}

// Every value is stored as it is written: nothing to gather.
TWriteBatch::TWriteBatch() = default;
TWriteBatch::~TWriteBatch() = default;
void TWriteBatch::Commit() {}

}  // namespace settings
