#pragma once

// The panel's stored values (settings/StoredValues.h) reached directly through QSettings, for
// tests that set up or inspect the store from outside the panel.

#include <QString>

namespace testing {

// The value's key in QSettings: "<group>/<name>".
template <class Value>
QString SettingsKey(const Value& value) {
    return QString(value.key.group) + '/' + value.name;
}

}  // namespace testing
