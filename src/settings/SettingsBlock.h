#pragma once

#include <memory>
#include <utility>

#include "settings/Registry.h"
#include "settings/StoredValues.h"

// How a settings block opens its key: created when missing, or only when it is there already (a
// block that reads a key the user may never have asked for leaves none behind; a key that is
// not there reads as every value missing).
enum class TKeyOpening { CreateMissing, ExistingOnly };

// One settings block: a fresh accessor in the window's `Registry` member for the length of the
// steps, its key opened (by default with creation allowed), and the accessor gone again when the
// steps end, also when one of them raises.
template <class Steps>
void RunSettingsBlock(settings::TRegistry*& slot, const settings::Key& key, Steps&& steps,
                      TKeyOpening opening = TKeyOpening::CreateMissing) {
    auto registry = std::make_unique<settings::TRegistry>();
    registry->SetRootKey(settings::TRootKey::HKEY_CURRENT_USER);
    struct ClearSlot {
        settings::TRegistry*& slot;
        ~ClearSlot() { slot = nullptr; }
    } clear{slot};
    slot = registry.get();
    registry->OpenKey(key.path, opening == TKeyOpening::CreateMissing);
    std::forward<Steps>(steps)(*registry);
}
