#pragma once

// The settings of a bench that starts the panel beside a file of its own (the memories, the
// schedule): port 1 on the bench's pty, the file copied into the settings folder, and the panel
// tuned to a frequency in USB, as the window starts, so that nothing is sent at start-up.

#include <QFile>
#include <QSettings>
#include <QString>
#include <string>

#include "PanelStart.h"
#include "settings/StorePaths.h"
#include "settings/StoredValues.h"
#include "tools/SettingsKey.h"

namespace bench {

// False when `file` could not be copied into `folder` as `name`.
inline bool PrepareSettingsBeside(const QString& folder, const std::string& port1, const char* file,
                                  const QString& name, const char* frequency) {
    LinkPorts(folder, port1);
    const bool copied =
        QFile::copy(QString::fromLocal8Bit(file), folder + "/Kavro Programs/Quarnel/" + name);
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, settings::kOrganization,
                    settings::kApplication);
    store.setValue(testing::SettingsKey(settings::kFrequency), frequency);
    store.setValue(testing::SettingsKey(settings::kMode), "1");  // USB
    store.sync();
    return copied;
}

}  // namespace bench
