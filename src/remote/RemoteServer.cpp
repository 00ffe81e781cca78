#include "remote/RemoteServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>

#include "remote/Connection.h"
#include "remote/SocketIo.h"

namespace remote {

namespace {

// Answers a client has not read yet; beyond it the client's lines wait until it reads.
constexpr std::size_t kMaxUnread = std::size_t{64} * 1024;
// The gate closed (a modal box, the window's input first): try again after this long.
constexpr int kGateRetryMs = 50;
// Refused lines in a row that close the connection.
constexpr int kRefusalsToClose = 2;

}  // namespace

// Hands each accepted socket's descriptor over, for a Connection to own.
class RemoteServer::Acceptor : public QTcpServer {
public:
    explicit Acceptor(RemoteServer* server) : QTcpServer(server), server_(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { server_->Accept(descriptor); }

private:
    RemoteServer* server_;
};

RemoteServer::RemoteServer(Executor executor, Gate gate, AfterAnswer afterAnswer, QObject* parent)
    : QObject(parent),
      executor_(std::move(executor)),
      gate_(std::move(gate)),
      afterAnswer_(std::move(afterAnswer)),
      clock_([] { return std::chrono::steady_clock::now(); }),
      acceptor_(new Acceptor(this)) {}

RemoteServer::~RemoteServer() {
    Close();
}

core::Result<void> RemoteServer::Listen(const QString& address, int port) {
    Close();
    QHostAddress host(address);
    if (address == QLatin1String("localhost")) host = QHostAddress(QHostAddress::LocalHost);
    if (host.isNull()) return core::Failure{"not an IP address"};
    if (port < 0 || port > 65535) return core::Failure{"not a port number"};
    if (!acceptor_->listen(host, static_cast<quint16>(port)))
        return core::Failure{acceptor_->errorString().toStdString()};
    return {};
}

void RemoteServer::Close() {
    acceptor_->close();
    ready_.clear();
    for (Connection* connection : std::exchange(connections_, {})) {
        disconnect(connection, nullptr, this, nullptr);
        connection->Abort();
        // Later: a command of this connection may be running further up the stack.
        connection->deleteLater();
    }
}

bool RemoteServer::IsListening() const {
    return acceptor_->isListening();
}

quint16 RemoteServer::Port() const {
    return acceptor_->isListening() ? acceptor_->serverPort() : 0;
}

void RemoteServer::Accept(qintptr descriptor) {
    if (connections_.size() >= kMaxClients && !FreeSlot()) {
        socket_io::Close(descriptor);
        return;
    }
    auto* connection = new Connection(descriptor, clock_, this);
    connections_.push_back(connection);
    connect(connection, &Connection::Readable, this, [this, connection] { Enqueue(connection); });
    connect(connection, &Connection::Flushed, this, [this, connection] { Enqueue(connection); });
    connect(connection, &Connection::Closed, this, [this, connection] { Forget(connection); });
}

// Closes the connection silent longest, if it has been silent for over kIdleTakeover and waits
// for no answer; whether a slot came free.
bool RemoteServer::FreeSlot() {
    Connection* silent = nullptr;
    for (Connection* connection : connections_) {
        const bool waiting = std::find(ready_.begin(), ready_.end(), connection) != ready_.end();
        if (waiting || connection->Finishing()) continue;
        if (!silent || connection->LastHeard() < silent->LastHeard()) silent = connection;
    }
    if (!silent || clock_() - silent->LastHeard() <= kIdleTakeover) return false;
    silent->Abort();  // Closed forgets it
    return true;
}

void RemoteServer::Enqueue(Connection* connection) {
    if (!connection->IsOpen() || connection->Finishing()) return;
    if (std::find(ready_.begin(), ready_.end(), connection) != ready_.end()) return;
    if (connection->Unsent() > kMaxUnread) return;                 // Flushed enqueues it again
    if (!connection->HasItem() && !connection->Drained()) return;  // Readable enqueues it
    ready_.push_back(connection);
    PlanTurn();
}

void RemoteServer::PlanTurn(int delayMs) {
    if (turnPlanned_) return;
    turnPlanned_ = true;
    if (delayMs == 0)
        QMetaObject::invokeMethod(this, &RemoteServer::ServeTurn, Qt::QueuedConnection);
    else
        QTimer::singleShot(delayMs, this, &RemoteServer::ServeTurn);
}

// One line of the client first in turn that may run now; the next one in a later turn of the
// event loop.
void RemoteServer::ServeTurn() {
    turnPlanned_ = false;
    if (ready_.empty()) return;
    const Turn turn = gate_ ? gate_() : Turn::Run;
    if (turn == Turn::Wait) {
        PlanTurn(kGateRetryMs);
        return;
    }
    if (turn == Turn::Run) EndBoxHolds();
    for (auto next = ready_.begin(); next != ready_.end(); ++next) {
        Connection* connection = *next;
        const bool held = turn == Turn::ReadsOnly && WaitsWithSet(connection);
        if (held && !HeldTooLong(connection)) continue;
        ready_.erase(next);
        if (held)
            AnswerTimedOut(connection);
        else
            Serve(connection);
        Enqueue(connection);  // behind the others, when it has another line
        if (!ready_.empty()) PlanTurn();
        return;
    }
    PlanTurn(kGateRetryMs);  // every waiting line is a set behind the box
}

bool RemoteServer::WaitsWithSet(Connection* connection) {
    const LineFramer::Item* item = connection->PeekItem();
    if (!item || item->refused) return false;
    const Request request = ParseRequest(item->line);
    return request.error == kOk && request.row && request.row->kind == Kind::Set;
}

bool RemoteServer::HeldTooLong(Connection* connection) {
    const auto now = clock_();
    if (!connection->heldSince) connection->heldSince = now;
    return connection->heldByBox + (now - *connection->heldSince) >= kBoxHoldLimit;
}

void RemoteServer::EndBoxHolds() {
    const auto now = clock_();
    for (Connection* connection : connections_) {
        if (!connection->heldSince) continue;
        connection->heldByBox += now - *connection->heldSince;
        connection->heldSince.reset();
    }
}

void RemoteServer::AnswerTimedOut(Connection* connection) {
    const std::optional<LineFramer::Item> item = connection->TakeItem();
    connection->heldByBox = {};
    connection->heldSince.reset();
    if (!item) return;
    connection->refusedInARow = 0;
    connection->Send(FormatReply(ParseRequest(item->line), Reply{kTimedOut, {}}));
}

void RemoteServer::Serve(Connection* connection) {
    if (connection->Drained()) {
        connection->Finish();  // every line answered: closes once the answers are out
        return;
    }
    const std::optional<LineFramer::Item> item = connection->TakeItem();
    if (!item) return;
    if (item->refused) {
        connection->Send(RefusedLineReply());
        if (++connection->refusedInARow >= kRefusalsToClose) connection->Finish();
        return;
    }
    connection->heldByBox = {};
    connection->heldSince.reset();
    if (item->line.empty()) return;
    connection->refusedInARow = 0;
    const Request request = ParseRequest(item->line);
    if (request.row && request.row->kind == Kind::Quit) {
        connection->Finish();
        return;
    }
    if (request.error != kOk) {
        connection->Send(FormatReply(request, Reply{request.error, {}}));
        return;
    }
    Reply reply;
    try {
        reply = executor_(request);
    } catch (...) {
        reply = Reply{kInternalError, {}};  // no exception may cross the event loop
    }
    // The answer goes out first; what the command leaves for later runs once it is written.
    connection->Send(FormatReply(request, reply));
    if (afterAnswer_) afterAnswer_();
}

void RemoteServer::Forget(Connection* connection) {
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection),
                       connections_.end());
    ready_.erase(std::remove(ready_.begin(), ready_.end(), connection), ready_.end());
    connection->deleteLater();
}

}  // namespace remote
