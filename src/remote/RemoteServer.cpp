#include "remote/RemoteServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace remote {

namespace {

// How far the socket reads ahead of the line being served; beyond it TCP holds the client back.
constexpr qint64 kReadAhead = 4096;
// Answers a client has not read yet; beyond it the client's lines wait until it reads.
constexpr qint64 kMaxUnread = qint64{64} * 1024;
// A modal box open: try again after this long.
constexpr int kGateRetryMs = 50;
// Refused lines in a row that close the connection.
constexpr int kRefusalsToClose = 2;

}  // namespace

class RemoteServer::Client : public QObject {
public:
    Client(QTcpSocket* socket, QObject* parent) : QObject(parent), socket(socket) {
        socket->setParent(this);
        socket->setReadBufferSize(kReadAhead);
    }

    QTcpSocket* socket;
    LineFramer framer;
    int refusals = 0;
    bool scheduled = false;
    bool closing = false;
    bool heldForOutput = false;  // serving waits until the client reads its answers
};

RemoteServer::RemoteServer(Executor executor, Gate gate, QObject* parent)
    : QObject(parent),
      executor_(std::move(executor)),
      gate_(std::move(gate)),
      server_(new QTcpServer(this)) {
    server_->setMaxPendingConnections(kMaxClients);
    connect(server_, &QTcpServer::newConnection, this, &RemoteServer::accept);
}

RemoteServer::~RemoteServer() {
    Close();
}

std::optional<QString> RemoteServer::Listen(const QString& address, int port) {
    Close();
    QHostAddress host(address);
    if (address == QLatin1String("localhost")) host = QHostAddress(QHostAddress::LocalHost);
    if (host.isNull()) return QStringLiteral("not an IP address");
    if (port < 0 || port > 65535) return QStringLiteral("not a port number");
    if (!server_->listen(host, static_cast<quint16>(port))) return server_->errorString();
    return std::nullopt;
}

void RemoteServer::Close() {
    server_->close();
    for (Client* client : std::exchange(clients_, {})) {
        client->socket->abort();
        client->deleteLater();
    }
}

bool RemoteServer::IsListening() const {
    return server_->isListening();
}

quint16 RemoteServer::Port() const {
    return server_->isListening() ? server_->serverPort() : 0;
}

void RemoteServer::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (clients_.size() >= kMaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* client = new Client(socket, this);
        clients_.push_back(client);
        connect(socket, &QTcpSocket::readyRead, client, [this, client] { schedule(client); });
        connect(socket, &QTcpSocket::bytesWritten, client, [this, client] {
            if (!client->heldForOutput) return;  // every other answer schedules the next line
            client->heldForOutput = false;
            schedule(client);
        });
        connect(socket, &QTcpSocket::disconnected, client, [this, client] { drop(client); });
        if (socket->bytesAvailable() > 0) schedule(client);
    }
}

void RemoteServer::schedule(Client* client, int delayMs) {
    if (client->scheduled || client->closing) return;
    client->scheduled = true;
    QTimer::singleShot(delayMs, client, [this, client] {
        client->scheduled = false;
        serve(client);
    });
}

void RemoteServer::drop(Client* client) {
    const auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end()) return;
    clients_.erase(it);
    client->closing = true;
    client->deleteLater();
}

// One line per call: the next one runs in a later turn of the event loop.
void RemoteServer::serve(Client* client) {
    QTcpSocket* socket = client->socket;
    if (client->closing || socket->state() != QAbstractSocket::ConnectedState) return;
    if (socket->bytesToWrite() > kMaxUnread) {
        client->heldForOutput = true;  // bytesWritten schedules again
        return;
    }
    if (gate_ && !gate_()) {
        schedule(client, kGateRetryMs);
        return;
    }

    std::optional<LineFramer::Item> item = client->framer.Next();
    while (!item && client->framer.Room() > 0 && socket->bytesAvailable() > 0) {
        client->framer.Append(
            socket->read(static_cast<qint64>(client->framer.Room())).toStdString());
        item = client->framer.Next();
    }
    if (!item) return;  // readyRead schedules again

    if (item->refused) {
        socket->write(QByteArray::fromStdString(RefusedLineReply()));
        if (++client->refusals >= kRefusalsToClose) {
            client->closing = true;
            socket->disconnectFromHost();
            return;
        }
    } else if (!item->line.empty()) {
        client->refusals = 0;
        const Request request = ParseRequest(item->line);
        if (request.row && request.row->kind == Kind::Quit) {
            client->closing = true;
            socket->disconnectFromHost();
            return;
        }
        Reply reply{request.error, {}};
        if (request.error == kOk) {
            try {
                reply = executor_(request);
            } catch (...) {
                reply = Reply{kNotAvailable, {}};  // no exception may cross the event loop
            }
        }
        socket->write(QByteArray::fromStdString(FormatReply(request, reply)));
    }
    // The next line, if there is one, in a later turn.
    schedule(client);
}

}  // namespace remote
