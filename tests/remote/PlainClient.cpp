/*
 * Sends and reads for a test client on a non-blocking socket; the three reading methods share
 * ReadSome and differ in how they wait and treat a close.
 */
#include "remote/PlainClient.h"

#include <QTest>

#include "remote/SocketIo.h"

namespace socket_io = remote::socket_io;

PlainClient::~PlainClient() {
    socket_io::Close(descriptor_);
}

bool PlainClient::Send(const std::string& bytes) {
    const socket_io::Transfer sent = socket_io::Send(descriptor_, bytes.data(), bytes.size());
    // A partial send counts as failure; the rest is not retried.
    return sent.error == socket_io::Error::None && sent.count == bytes.size();
}

std::optional<std::string> PlainClient::ReadToEnd() {
    std::string received;
    const bool ended = QTest::qWaitFor([&] { return ReadSome(received); }, 5000);
    if (!ended) return std::nullopt;
    return received;
}

std::optional<std::string> PlainClient::ReadFor(int ms) {
    std::string received;
    QTest::qWait(ms);
    // A close discards the bytes read before it.
    if (ReadSome(received)) return std::nullopt;
    return received;
}

std::string PlainClient::Available() {
    std::string received;
    ReadSome(received);
    return received;
}

bool PlainClient::ReadSome(std::string& received) {
    char bytes[4096];
    for (;;) {
        const socket_io::Transfer read = socket_io::Receive(descriptor_, bytes, sizeof bytes);
        if (read.error == socket_io::Error::None && read.count > 0) {
            received.append(bytes, read.count);
            continue;
        }
        if (read.error == socket_io::Error::Interrupted) continue;
        // A count of 0 without error lands here as the end, as does any error but WouldBlock.
        return read.error != socket_io::Error::WouldBlock;
    }
}
