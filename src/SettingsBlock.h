#pragma once

#include <memory>
#include <utility>

#include "settings/Registry.h"
#include "settings/StoredValues.h"

// One settings block: a fresh accessor in the window's `Registry` member for the length of the
// steps, its key opened with creation allowed, and the accessor gone again when the steps end,
// also when one of them raises.
template <class Steps>
void RunSettingsBlock(settings::TRegistry*& slot, const settings::Key& key, Steps&& steps) {
    auto registry = std::make_unique<settings::TRegistry>();
    registry->SetRootKey(settings::TRootKey::HKEY_CURRENT_USER);
    struct ClearSlot {
        settings::TRegistry*& slot;
        ~ClearSlot() { slot = nullptr; }
    } clear{slot};
    slot = registry.get();
    registry->OpenKey(key.path, true);
    std::forward<Steps>(steps)(*registry);
}
