#pragma once

#include <string>

namespace settings {

enum class TRootKey { HKEY_CURRENT_USER };

// The registry access object. On Windows it is the registry under HKEY_CURRENT_USER
// (RegistryWin32.cpp); on Linux an INI file kept through QSettings (RegistryPosix.cpp), where the
// part of a key path below "Software\Kavro Programs\Quarnel" is the group ("Startup", "Form
// Positions"). Only keys below that key exist. Every value is a string. Texts are UTF-8.
class TRegistry {
public:
    TRegistry() = default;  // RootKey is HKEY_CURRENT_USER, no key open
    ~TRegistry() { CloseKey(); }

    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    TRootKey RootKey() const { return rootKey_; }
    // Closes the open key.
    void SetRootKey(TRootKey rootKey) {
        CloseKey();
        rootKey_ = rootKey;
    }

    // Opens a key given from the root, e.g. "Software\\Kavro Programs\\Quarnel\\Startup".
    // With canCreate the store is created when missing. Any other key path fails (false): then
    // reads give "" and writes raise, as after a key that could not be opened.
    bool OpenKey(const std::string& key, bool canCreate);

    // The value's text; "" for a missing value or when no key is open. A value that is not a
    // string raises core::Exception("Invalid data type for '<name>'").
    std::string ReadString(const std::string& name);

    // Stores the text at once (written and synced), or with the write batch under way. When it
    // cannot be stored, raises core::Exception("Failed to set data for '<name>'") and the store
    // keeps what it held.
    void WriteString(const std::string& name, const std::string& value);

    void CloseKey();

private:
    TRootKey rootKey_ = TRootKey::HKEY_CURRENT_USER;
    bool keyOpen_ = false;
    std::string group_;  // the open key: its group in the file, or its registry path
};

// Gathers the writes of its lifetime into one save: the settings file is written once, however
// many values change (Linux; the registry keeps each value at once, so on Windows every write
// is stored as it comes and the batch has nothing to do). Reads meanwhile see the values
// written. One batch at a time.
class TWriteBatch {
public:
    TWriteBatch();
    // Stores what is still gathered; a failure then goes unreported (Commit reports it).
    ~TWriteBatch();
    TWriteBatch(const TWriteBatch&) = delete;
    TWriteBatch& operator=(const TWriteBatch&) = delete;

    // Stores every value gathered so far, in one save. When they cannot be stored, raises
    // core::Exception("Failed to set data for '<name>'") with the first value's name, and the
    // store keeps what it held.
    void Commit();
};

}  // namespace settings
