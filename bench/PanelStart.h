#pragma once

// How the benches that time the panel start it: as the program does, both windows made and the
// main one shown, with every box that would open reported as a fault instead.

#include <QString>
#include <QTest>
#include <string>

#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "setup-window/Quarnel_2.h"

namespace bench {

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
