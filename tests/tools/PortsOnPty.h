#pragma once

// A settings folder for the real program's XDG_CONFIG_HOME in which every port, 1 to 14, names
// the pty, so that no port number reaches a serial device of the machine.

#include <QDir>
#include <QFile>
#include <QString>

#include "tools/Pty.h"

namespace testing {

inline QString PortsFolder(const QString& home) {
    return home + "/Kavro Programs/Quarnel/ports";
}

inline bool MakeConfig(const QString& home, const Pty& pty) {
    const QString ports = PortsFolder(home);
    if (!QDir().mkpath(ports)) return false;
    for (int n = 1; n <= 14; ++n) {
        if (!QFile::link(QString::fromStdString(pty.slavePath()),
                         ports + "/com" + QString::number(n)))
            return false;
    }
    return true;
}

}  // namespace testing
