#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

// A client on a plain, non-blocking loopback socket, which can do what a QTcpSocket cannot: shut
// down its sending side and go on reading. Connecting and shutting down are the platform's own
// (PlainClientPosix.cpp, PlainClientWin32.cpp); the rest goes through the listener's socket calls.
class PlainClient {
public:
    explicit PlainClient(quint16 port);
    ~PlainClient();
    PlainClient(const PlainClient&) = delete;
    PlainClient& operator=(const PlainClient&) = delete;

    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes);
    void ShutDownSending();

    // What came until the listener closed the connection; nullopt when it did not close it
    // within five seconds (the event loop runs meanwhile).
    std::optional<std::string> ReadToEnd();
    // What came within `ms`, the connection still open; nullopt when it was closed.
    std::optional<std::string> ReadFor(int ms);
    // What has come so far, without waiting and without running the event loop.
    std::string Available();

private:
    // Appends what is there; true once the listener has closed the connection.
    bool ReadSome(std::string& received);

    qintptr descriptor_ = -1;
    bool connected_ = false;
};
