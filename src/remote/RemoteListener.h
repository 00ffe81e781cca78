#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "core/Result.h"
#include "remote/Listener.h"
#include "settings/Registry.h"

namespace platform {
class TMenuItem;
}

// The listener's lifetime behind the menu's "Remote Control" item: the switch in the store, the
// plugin that holds the listener (loaded the first time remote control is switched on, so that
// Qt Network stays unloaded while it is off), listening and stopping.
class TRemoteListener : public QObject {
    Q_OBJECT
public:
    // `item` is checked while the listener listens; `executor` runs each client's command, and
    // `afterAnswer` runs once its answer is written.
    TRemoteListener(platform::TMenuItem* item, remote::Executor executor,
                    remote::AfterAnswer afterAnswer, QObject* parent);
    ~TRemoteListener() override;

    // Start-up: listens when the stored switch is on. A failure is shown in one error box and
    // leaves the item unchecked; the stored switch stays as it is.
    void Restore();
    // The menu item was chosen: listens or stops as its check mark now says and stores that. A
    // failure to listen unchecks the item, stores it off and raises the error for the box.
    void Switch();
    // Stops listening and drops every client (the main window closes).
    void Stop();

    bool IsListening() const;
    quint16 Port() const;
    int ClientCount() const;

private:
    struct Address {
        QString host;
        int port = 0;
        // Why the stored port was not taken: the default port stands in for it.
        std::optional<std::string> portRefused;
    };
    static Address ReadAddress(settings::TRegistry& registry);
    // Whether a client's line may run now.
    static remote::Turn CommandTurn();
    // Loads the plugin when needed and listens; the error box's text when it cannot. A stored
    // port that was not taken is shown in a box of its own first, once the port is to be used.
    core::Result<void> Listen(const Address& address);

    platform::TMenuItem* item_;
    remote::Executor executor_;
    remote::AfterAnswer afterAnswer_;
    std::unique_ptr<remote::Listener> listener_;  // made on the first switch on
};
