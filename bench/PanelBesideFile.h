#pragma once

// The panel of a bench that times a window over a file of its own (the memories, the schedule):
// offscreen settings of its own, its drawing watched, port 1 on a pseudo-terminal whose every
// arrival is stamped, and the file beside the settings.

#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <string>

#include "PaintStamp.h"
#include "PanelStart.h"
#include "SettingsBeside.h"
#include "WireTap.h"
#include "tools/Pty.h"

namespace bench {

// Made before any widget, in the order its members need: the settings folder and the platform
// first, then the application, then the receiver's pty and its tap.
struct PanelBesideFile {
    PanelBesideFile(int& argc, char** argv) : offscreen(config), application(argc, argv) {}

    // Starts the panel with `file` copied beside its settings as `name` and the entry box at
    // `frequency`; `fault` ends the run when the file cannot be copied or the panel sends
    // anything at start-up. False, said on the standard error, when no pseudo-terminal could be
    // opened.
    bool Start(const char* program, const char* file, const QString& name, const char* frequency,
               void (*fault)(const std::string&)) {
        if (!receiver.ok()) {
            std::fprintf(stderr, "%s: no pseudo-terminal could be opened\n", program);
            return false;
        }
        wire.emplace(receiver);
        if (!PrepareSettingsBeside(config.path(), receiver.slavePath(), file, name, frequency))
            fault(std::string("cannot copy ") + file);
        StartPanel(fault);
        if (!Joined(wire->waitFor(0)).isEmpty()) fault("the panel sent something at start-up");
        return true;
    }

    struct OffscreenSettings {
        explicit OffscreenSettings(const QTemporaryDir& folder) { UseOffscreenSettings(folder); }
    };
    QTemporaryDir config;
    OffscreenSettings offscreen;
    PaintStamp application;
    testing::Pty receiver;
    std::optional<WireTap> wire;
};

}  // namespace bench
