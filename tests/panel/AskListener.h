#pragma once

// A client's question to the panel's listener: one line sent, and the answer up to its end of
// line, waited for five seconds at the most.

#include <QByteArray>
#include <QTcpSocket>
#include <QTest>

namespace panel_testing {

inline QByteArray AskListener(QTcpSocket& client, const QByteArray& line) {
    client.write(line + "\n");
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            got += client.readAll();
            return got.endsWith('\n');
        },
        5000);
    return got;
}

}  // namespace panel_testing
