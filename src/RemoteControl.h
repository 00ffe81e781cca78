#pragma once

#include <QObject>
#include <QString>

#include "RemoteListener.h"
#include "remote/Rigctl.h"

namespace platform {
class TMenuItem;
}

// Tuning from other programs: the one object that acts on the main window for the listener's
// clients. Each command runs the handler a click runs (the entry box's text and Set, a radio
// group's ItemIndex, Off, Initialize), so the window shows it and the same bytes go out; an
// error goes back to the client as its code, never in a box, since nobody at the panel asked.
class TRemoteControl : public QObject {
    Q_OBJECT
public:
    // `item` is the menu's "Remote Control" item: checked while the listener listens.
    TRemoteControl(platform::TMenuItem* item, QObject* parent);

    // Runs one request on the panel.
    remote::Reply Execute(const remote::Request& request);

    // The listener, switched by the menu item.
    TRemoteListener& Server() { return listener_; }

private:
    TRemoteListener listener_;
};
