#pragma once

// How the benches that time the panel start it: as the program does, both windows made and the
// main one shown, with every box that would open reported as a fault instead; and the ports they
// give it.

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "setup-window/Quarnel_2.h"

namespace bench {

// The panel on the offscreen platform, unless the caller names another, with its settings in the
// throwaway folder `config`; before the application is made.
inline void UseOffscreenSettings(const QTemporaryDir& config) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

// Port 1 as `port1` under the settings folder `folder`, and every other port number an entry of
// that folder too, so that none falls back to a system device.
inline void LinkPorts(const QString& folder, const std::string& port1) {
    const QString ports = folder + "/Kavro Programs/Quarnel/ports";
    QDir().mkpath(ports);
    QFile::remove(ports + "/com1");
    QFile::link(QString::fromStdString(port1), ports + "/com1");
    for (int n = 2; n <= 14; ++n)
        QFile(ports + "/com" + QString::number(n)).open(QIODevice::WriteOnly);
}

inline void StartPanel(void (*fault)(const std::string&)) {
    platform::Application().SetDialogHook(
        [fault](const QString& title, const QString& text, platform::TMsgDlgType) {
            fault("box \"" + title.toStdString() + "\": " + text.toStdString());
        });
    platform::Application().CreateForm(Quarnel);
    platform::Application().CreateForm(Quarnel2);
    Quarnel->SetVisible(true);
    QTest::qWait(100);  // the start-up's own work settles
}

}  // namespace bench
