// The plugin's entry: the panel loads it with QPluginLoader and asks it for the listener.
#include <QObject>

#include "remote/Listener.h"
#include "remote/RemoteServer.h"

namespace remote {

class ListenerPluginEntry : public QObject, public ListenerPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUARNEL_LISTENER_PLUGIN_IID)
    Q_INTERFACES(remote::ListenerPlugin)
public:
    std::unique_ptr<Listener> MakeListener(Executor executor, Gate gate,
                                           AfterAnswer afterAnswer) override {
        return std::make_unique<RemoteServer>(std::move(executor), std::move(gate),
                                              std::move(afterAnswer));
    }
};

}  // namespace remote

#include "ListenerPluginEntry.moc"
