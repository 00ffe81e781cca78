#pragma once

// A loopback port that is free now, for the listener under test to be given in the store as a
// user would give it. Another program may take it before the listener does; the suites accept
// that small chance, as the port is free the moment before.

#include <QHostAddress>
#include <QTcpServer>

namespace panel_testing {

inline quint16 FreeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

}  // namespace panel_testing
