/*
 * Moves bytes between one client's non-blocking socket and the line framer, driven by two
 * notifiers. Read fills the framer while it has room, and HasItem takes the lines out and turns
 * reading on again. Send queues answers and Write drains them, with the write notifier on only
 * while bytes wait. Finish closes once the queue is empty and Abort closes at once; either way
 * Closed is emitted a single time.
 */
#include "remote/Connection.h"

#include <QSocketNotifier>
#include <algorithm>

#include "remote/SocketIo.h"

namespace remote {

Connection::Connection(qintptr descriptor, Clock clock, QObject* parent)
    : QObject(parent),
      descriptor_(descriptor),
      clock_(std::move(clock)),
      reader_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      writer_(new QSocketNotifier(descriptor, QSocketNotifier::Write, this)),
      lastHeard_(clock_()) {
    socket_io::SetNonBlocking(descriptor_);
    // An idle socket is nearly always writable, so an enabled notifier would fire without end.
    writer_->setEnabled(false);
    connect(reader_, &QSocketNotifier::activated, this, &Connection::Read);
    connect(writer_, &QSocketNotifier::activated, this, &Connection::Write);
}

Connection::~Connection() {
    // Abort has closed the descriptor already, and its number may belong to another socket by now.
    if (closed_) return;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    socket_io::Close(descriptor_);
}

bool Connection::HasItem() {
    if (!next_ && !finishing_) next_ = framer_.Next();
    // The framer has room again: what the socket holds may be read.
    if (!ended_ && !finishing_ && !closed_ && framer_.Room() > 0) reader_->setEnabled(true);
    return next_.has_value();
}

std::optional<LineFramer::Item> Connection::TakeItem() {
    if (!HasItem()) return std::nullopt;
    return std::exchange(next_, std::nullopt);
}

const LineFramer::Item* Connection::PeekItem() {
    if (!HasItem() || !next_) return nullptr;
    return &*next_;
}

bool Connection::Drained() {
    return ended_ && !HasItem();
}

void Connection::Read() {
    bool heard = false;
    while (!ended_ && framer_.Room() > 0) {
        char bytes[4096];
        const std::size_t room = std::min(sizeof bytes, framer_.Room());
        const socket_io::Transfer read = socket_io::Receive(descriptor_, bytes, room);
        if (read.error == socket_io::Error::None && read.count > 0) {
            framer_.Append(std::string_view(bytes, read.count));
            heard = true;
            continue;
        }
        if (read.error == socket_io::Error::WouldBlock) break;
        if (read.error == socket_io::Error::Interrupted) continue;
        if (read.error == socket_io::Error::Failed) {
            Abort();
            return;
        }
        // The client shut down its side: a last line without its LF still counts.
        ended_ = true;
        // The loop condition leaves room for this one byte.
        framer_.Append("\n");
    }
    // No room: the framer's lines are served first (HasItem enables reading again).
    reader_->setEnabled(!ended_ && framer_.Room() > 0);
    if (heard) lastHeard_ = clock_();
    // The bytes may not complete a line yet, so a listener must ask HasItem.
    if (heard || ended_) emit Readable();
}

void Connection::Send(std::string_view bytes) {
    if (closed_) return;
    unsent_.append(bytes);
    Write();
}

void Connection::Write() {
    while (!closed_ && !unsent_.empty()) {
        const socket_io::Transfer sent =
            socket_io::Send(descriptor_, unsent_.data(), unsent_.size());
        if (sent.error == socket_io::Error::None) {
            // A send may take only a part: of 100 bytes with 60 sent, 40 stay and go next.
            unsent_.erase(0, sent.count);
            continue;
        }
        if (sent.error == socket_io::Error::Interrupted) continue;
        if (sent.error == socket_io::Error::WouldBlock) break;
        Abort();
        return;
    }
    if (closed_) return;
    writer_->setEnabled(!unsent_.empty());
    if (!unsent_.empty()) return;
    if (finishing_) {
        Abort();
        return;
    }
    emit Flushed();
}

void Connection::Finish() {
    // Set before Write, which closes at once when nothing is unsent, so Closed can be emitted
    // inside this call.
    finishing_ = true;
    next_.reset();
    reader_->setEnabled(false);
    Write();
}

void Connection::Abort() {
    if (closed_) return;
    // Set before the signal, so that a slot sees the connection closed and a second Abort does
    // nothing.
    closed_ = true;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    socket_io::Close(descriptor_);
    emit Closed();
}

}  // namespace remote
