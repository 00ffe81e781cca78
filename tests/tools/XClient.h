#pragma once

// The X client programs the window tests ask about windows on their display.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace testing {

// What an X client program prints, or "" when it fails.
inline QString RunXClient(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The first visible window of the process (whose title holds `title`, when one is given); ""
// when none comes.
inline QString WaitForWindow(qint64 pid, const QString& title = {}) {
    QStringList arguments{"search", "--all", "--onlyvisible", "--pid", QString::number(pid)};
    if (!title.isEmpty()) arguments << "--name" << title;
    for (int round = 0; round < 300; ++round) {
        const QString found = RunXClient("xdotool", arguments).section('\n', 0, 0);
        if (!found.isEmpty()) return found;
        QTest::qWait(50);
    }
    return {};
}

}  // namespace testing
