#include "startup/StartupRestore.h"

#include <algorithm>

#include "receiver/FrequencyText.h"

namespace {

template <class T>
bool NoteOnce(std::vector<T>& seen, const T& cause) {
    if (std::find(seen.begin(), seen.end(), cause) != seen.end()) return false;
    seen.push_back(cause);
    return true;
}

}  // namespace

bool StartupRestore::FirstOfItsCause(const std::exception& error) {
    if (const auto* link = dynamic_cast<const serial::LinkError*>(&error))
        return NoteOnce(linkFailures_, link->WhatFailed());
    if (const auto* refused = dynamic_cast<const receiver::RefusedFrequencyText*>(&error))
        return NoteOnce(refusedTexts_, refused->Text());
    // Every other failure (a value of the wrong type, a list index) belongs to one stored value,
    // which the restore reads once.
    return true;
}
