#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "serial/LinkError.h"
#include "settings/Registry.h"
#include "settings/StoredValues.h"

// The restore steps of the start-up: the windows' FormCreate and the main window's FormShow. A
// failing step is shown and the restore goes on, so that a missing port or one bad stored value
// costs no other setting. Each failure is shown once for the whole start-up: the same port
// failing the same way, or the same entry text refused, met again by a later step raises no
// second box. That is decided by what failed, not by the words, which may differ for one cause.
class StartupRestore {
public:
    // Runs one step; false when it failed (its error shown, or shown before for the same cause).
    template <class Step>
    bool Run(Step&& step) {
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const std::exception& error) {
            if (FirstOfItsCause(error)) platform::Application().HandleException(error);
        }
        return false;
    }

    // A stored value read as one step: its default when it cannot be read (a value that is not
    // a string), so that the values after it still load.
    template <class Value>
    auto Read(settings::TRegistry& registry, const Value& value) {
        decltype(settings::Read(registry, value)) result = value.fallback;
        Run([&] { result = settings::Read(registry, value); });
        return result;
    }

private:
    // Notes the failure's cause; false when it was noted before.
    bool FirstOfItsCause(const std::exception& error);

    std::vector<serial::LinkError::Failure> linkFailures_;
    std::vector<std::string> refusedTexts_;
};
