#pragma once

// The listener as the panel sees it, and the interface of the plugin that makes it. The panel
// includes this header only (Qt Core): the listener itself, on Qt Network, lives in the plugin,
// so Qt Network is loaded only once remote control is switched on.

#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>
#include <optional>

#include "core/Result.h"
#include "remote/Rigctl.h"

namespace remote {

// Runs one request; it must not throw (what it returns is the answer).
using Executor = std::function<Reply(const Request&)>;
// Whether a client's line may run now; a line that may not waits and is tried again.
enum class Turn {
    Run,        // now
    Wait,       // not yet: input from the window waits, or the program is ending
    ReadsOnly,  // a modal box runs its own event loop: a read runs, a set waits behind the box
};
using Gate = std::function<Turn()>;
// Runs once the answer of a request the executor ran is written to its client: what the command
// leaves for after its answer (the pause after a command to the receiver). Must not throw.
using AfterAnswer = std::function<void()>;

// Accepts the clients' connections and serves their lines, one line per turn of the event loop.
class Listener {
public:
    virtual ~Listener() = default;

    // Listens on the address (an IP address, or "localhost") and port (0: any free one); a failure
    // with the reason when it cannot. Closes the connections of an earlier listen first.
    virtual core::Result<void> Listen(const QString& address, int port) = 0;
    // Stops listening and closes every connection; their unread lines are dropped.
    virtual void Close() = 0;

    virtual bool IsListening() const = 0;
    virtual quint16 Port() const = 0;  // the port listened on, 0 when not listening
    virtual int ClientCount() const = 0;
};

// What the plugin exports: the maker of the listener.
class ListenerPlugin {
public:
    virtual ~ListenerPlugin() = default;
    virtual std::unique_ptr<Listener> MakeListener(Executor executor, Gate gate,
                                                   AfterAnswer afterAnswer) = 0;
};

}  // namespace remote

#define QUARNEL_LISTENER_PLUGIN_IID "com.kavro.Quarnel.ListenerPlugin/2"
Q_DECLARE_INTERFACE(remote::ListenerPlugin, QUARNEL_LISTENER_PLUGIN_IID)
