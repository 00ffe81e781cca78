#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "remote/Listener.h"
#include "remote/Rigctl.h"

class QTcpServer;

namespace remote {

class Connection;

// The listener on Qt Network: accepts up to kMaxClients connections and serves their lines in
// turn, one line per turn of the event loop, each client after the other, so commands run
// between other handlers like a click and the window's own input comes between any two. Nothing
// is queued here beyond the lines a client's framer holds.
//
// While a modal box is open the gate lets reads run and holds sets; a set held for kBoxHoldLimit
// in all is answered kTimedOut and never carried out, so the client and the receiver stay in
// step. Only time behind a box counts: lines queued behind others run in order, however long.
//
// When every slot is taken, a new client takes the slot of the connection silent longest, if it
// has sent nothing (and waits for nothing) for over kIdleTakeover; otherwise it is refused.
class RemoteServer : public QObject, public Listener {
    Q_OBJECT
public:
    static constexpr int kMaxClients = 8;
    static constexpr std::chrono::seconds kIdleTakeover{60};
    static constexpr std::chrono::seconds kBoxHoldLimit{2};

    using Executor = remote::Executor;
    using Gate = remote::Gate;
    using AfterAnswer = remote::AfterAnswer;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    RemoteServer(Executor executor, Gate gate, AfterAnswer afterAnswer = {},
                 QObject* parent = nullptr);
    ~RemoteServer() override;
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    core::Result<void> Listen(const QString& address, int port) override;
    void Close() override;
    bool IsListening() const override;
    quint16 Port() const override;
    int ClientCount() const override { return static_cast<int>(connections_.size()); }

    // The clock silence is measured on (the steady clock unless replaced).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    class Acceptor;

    void Accept(qintptr descriptor);
    bool FreeSlot();
    void Enqueue(Connection* connection);
    void PlanTurn(int delayMs = 0);
    void ServeTurn();
    void Serve(Connection* connection);
    // Whether the connection's waiting line sets something (a box holds those).
    static bool WaitsWithSet(Connection* connection);
    // Notes the box's hold on a waiting set; true once it has held it for kBoxHoldLimit.
    bool HeldTooLong(Connection* connection);
    void EndBoxHolds();
    void AnswerTimedOut(Connection* connection);
    void Forget(Connection* connection);

    Executor executor_;
    Gate gate_;
    AfterAnswer afterAnswer_;
    Clock clock_;
    Acceptor* acceptor_;
    std::vector<Connection*> connections_;
    std::deque<Connection*> ready_;  // with a line to serve, in turn
    bool turnPlanned_ = false;
};

}  // namespace remote
