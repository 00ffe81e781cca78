#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "remote/Rigctl.h"

class QSocketNotifier;

namespace remote {

// One client's connected socket, read and written on the descriptor itself, so that a client
// that shuts down its sending side still gets the answers to every line it sent before (a
// QTcpSocket closes the whole connection when the peer's side ends). Reads no further ahead than
// the line framer takes: beyond that TCP holds a client that sends faster back.
class Connection : public QObject {
    Q_OBJECT
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    // Takes over a connected socket; the client counts as heard now. `clock` tells the time.
    Connection(qintptr descriptor, Clock clock, QObject* parent);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether a line (or a refused one) is waiting to be served.
    bool HasItem();
    std::optional<LineFramer::Item> TakeItem();
    // The item waiting to be served, left in place; null when there is none.
    const LineFramer::Item* PeekItem();
    // The client has shut down its side and every line it sent has been taken.
    bool Drained();

    // Queues an answer and sends what the socket takes now.
    void Send(std::string_view bytes);
    std::size_t Unsent() const { return unsent_.size(); }
    // Closes the connection once every answer is sent; nothing more is read or served.
    void Finish();
    bool Finishing() const { return finishing_; }
    // Closes the connection now, unsent answers dropped.
    void Abort();
    bool IsOpen() const { return !closed_; }

    // When the client last sent anything (or connected).
    TimePoint LastHeard() const { return lastHeard_; }

    int refusedInARow = 0;  // refused lines since the last line taken
    // How long a modal box has held the waiting line: the time of holds that ended, and the
    // start of the one going on.
    std::chrono::steady_clock::duration heldByBox{};
    std::optional<TimePoint> heldSince;

signals:
    // A line came, or the client's side ended: there is something to serve.
    void Readable();
    // Every unsent answer went out.
    void Flushed();
    // The connection is closed (finished, or failed); it may be deleted.
    void Closed();

private:
    void Read();
    void Write();

    qintptr descriptor_;
    Clock clock_;
    QSocketNotifier* reader_;
    QSocketNotifier* writer_;
    LineFramer framer_;
    std::optional<LineFramer::Item> next_;
    std::string unsent_;
    TimePoint lastHeard_;
    bool ended_ = false;  // the client's side is shut down
    bool finishing_ = false;
    bool closed_ = false;
};

}  // namespace remote
