#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "remote/Rigctl.h"

class QTcpServer;
class QTcpSocket;

namespace remote {

// The listener: accepts up to kMaxClients connections and serves their lines one at a time, each
// in an event-loop turn of its own, so commands run between other handlers like a click. Nothing
// is queued here beyond one line: the socket reads no more than a few KiB ahead, and TCP holds a
// client that sends faster back.
class RemoteServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxClients = 8;

    // Runs one request; it must not throw (what it returns is the answer).
    using Executor = std::function<Reply(const Request&)>;
    // Whether a command may run now (false while a modal box runs its own event loop); the line
    // waits and is tried again shortly.
    using Gate = std::function<bool()>;

    RemoteServer(Executor executor, Gate gate, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on the address (an IP address, or "localhost") and port (0: any free one); the
    // reason when it cannot. Closes the connections of an earlier listen first.
    std::optional<QString> Listen(const QString& address, int port);
    // Stops listening and closes every connection; their unread lines are dropped.
    void Close();

    bool IsListening() const;
    quint16 Port() const;  // the port listened on, 0 when not listening
    int ClientCount() const { return static_cast<int>(clients_.size()); }

private:
    class Client;

    void accept();
    void schedule(Client* client, int delayMs = 0);
    void serve(Client* client);
    void drop(Client* client);

    Executor executor_;
    Gate gate_;
    QTcpServer* server_;
    std::vector<Client*> clients_;
};

}  // namespace remote
