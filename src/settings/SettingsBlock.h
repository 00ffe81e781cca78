#pragma once

#include <utility>

#include "settings/Registry.h"
#include "settings/StoredValues.h"

// How a settings block opens its key: created when missing, or only when it is there already (a
// block that reads a key the user may never have asked for leaves none behind; a key that is
// not there reads as every value missing).
enum class TKeyOpening { CreateMissing, ExistingOnly };

// One settings block: a fresh accessor under the current user's root, its key opened (by default
// with creation allowed), for the length of the steps; the accessor goes when the steps end, also
// when one of them raises.
template <class Steps>
void RunSettingsBlock(const settings::Key& key, Steps&& steps,
                      TKeyOpening opening = TKeyOpening::CreateMissing) {
    settings::TRegistry registry;
    registry.SetRootKey(settings::TRootKey::HKEY_CURRENT_USER);
    registry.OpenKey(key.path, opening == TKeyOpening::CreateMissing);
    std::forward<Steps>(steps)(registry);
}

// The same, with the accessor kept in the window's `Registry` member while the steps run.
template <class Steps>
void RunSettingsBlock(settings::TRegistry*& slot, const settings::Key& key, Steps&& steps,
                      TKeyOpening opening = TKeyOpening::CreateMissing) {
    RunSettingsBlock(
        key,
        [&](settings::TRegistry& registry) {
            struct ClearSlot {
                settings::TRegistry*& slot;
                ~ClearSlot() { slot = nullptr; }
            } clear{slot};
            slot = &registry;
            std::forward<Steps>(steps)(registry);
        },
        opening);
}
