// Update: the season's address, and a download from a local HTTP server on loopback that
// succeeds, stops halfway, serves an HTML error page or an empty file. Each failure leaves the
// schedule's file as it was and says why.

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

#include "schedule-window/DownloadPluginFile.h"
#include "schedule-window/ScheduleUpdate.h"
#include "schedule/Calendar.h"
#include "schedule/ScheduleList.h"

namespace {

// Checks which address a schedule update fetches and what a download does to the schedule's file
// and to the list in memory. A small HTTP server runs in the test's own thread, so server and
// download both move forward only while the test waits in the event loop. Each download row starts
// from a file of 1500 broadcasts and gets its own folder, server, list and update. After the final
// message the test compares both file and list with the new season or the old one. The test hooks
// set in initTestCase must be in place before an update starts.
std::chrono::system_clock::time_point At(int year, unsigned month, unsigned day) {
    // Only the day of the moment is used; its hour and minute are not added to the result.
    return std::chrono::system_clock::time_point(
        schedule::MomentOf(year, month, day, 12, 0).day.time_since_epoch());
}

// A season's file of `rows` broadcasts.
QByteArray Season(int rows) {
    QByteArray bytes =
        "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
        "Start:60;Stop:60;\r\n";
    // Frequencies repeat after 300 rows: row 299 has 6199 kHz and row 300 has 5900 again. The
    // station number keeps the rows distinct, and every row is readable, so `rows` is also the
    // number of broadcasts expected.
    for (int i = 0; i < rows; ++i)
        bytes += QByteArray::number(5900 + i % 300) + ";0000-0100;;CAN;Station " +
                 QByteArray::number(i) + ";E;NAm;t;1;;\r\n";
    return bytes;
}

// Answers every request with `response`, then closes after `cut` bytes of it when given.
class Server {
public:
    Server() {
        // Port 0 lets the system choose a free port, which Folder() then puts into the address.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The request may arrive in pieces, so it is gathered until the blank line that
                // ends its header. It is not cleared between connections, so use one Server for
                // one download.
                request_ += socket->readAll();
                if (!request_.contains("\r\n\r\n")) return;
                socket->write(cut_ >= 0 ? response_.left(cut_) : response_);
                socket->flush();
                // This closes the connection only after the bytes still waiting have been written.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    void Answer(const QByteArray& status, const QByteArray& type, const QByteArray& body,
                qsizetype cut = -1) {
        // Content-Length gives the size of the full body even when the answer is cut, which is how
        // the client can tell that it stopped short.
        response_ = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body;
        // `cut` counts bytes of the body, while cut_ counts from the start of the answer. With a
        // 100-byte head, a 4-byte body and a cut of 2, cut_ is 104 - 4 + 2 = 102: the whole head
        // and half the body.
        cut_ = cut < 0 ? -1 : response_.size() - body.size() + cut;
    }
    QString Folder() const {
        return QStringLiteral("http://127.0.0.1:%1/dx/").arg(server_.serverPort());
    }
    const QByteArray& Request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray response_;
    qsizetype cut_ = -1;
    QByteArray request_;
};

// The marker tells a file that cannot be opened from one that is empty.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

}  // namespace

class TestScheduleUpdate : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other tests. Without the loopback permission the local
    // server's plain HTTP address would be refused.
    void initTestCase() {
        SetDownloadPluginFileForTests(QStringLiteral(QUARNEL_DOWNLOAD_PLUGIN));
        ScheduleUpdate::AllowLoopbackHttpForTests();
    }

    void address_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("address");
        QTest::newRow("A season") << "https://www.eibispace.de/dx/" << QDate(2026, 4, 2)
                                  << "https://www.eibispace.de/dx/sked-a26.csv";
        // January belongs to the B season that began the autumn before, so the name has 26
        // although the day is in 2027.
        QTest::newRow("B over the new year") << "https://www.eibispace.de/dx/" << QDate(2027, 1, 2)
                                             << "https://www.eibispace.de/dx/sked-b26.csv";
        // A setting that names a file is used as it is, without its outer spaces and without a
        // season's name added.
        QTest::newRow("a file named")
            << " https://example.org/my.csv " << QDate(2026, 4, 2) << "https://example.org/my.csv";
    }
    void address() {
        QFETCH(QString, setting);
        QFETCH(QDate, day);
        QFETCH(QString, address);
        QCOMPARE(ScheduleUpdate::Address(setting, At(day.year(), static_cast<unsigned>(day.month()),
                                                     static_cast<unsigned>(day.day()))),
                 address);
    }

    void download_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("cut");  // -1: the whole answer
        // %1 stands for the server's folder, whose port is known only when the test runs.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("taken");
        const QByteArray season = Season(1200);
        QTest::newRow("whole") << QByteArray("200 OK") << QByteArray("text/csv") << season << -1
                               << "Updated from %1sked-a26.csv: 1200 broadcasts read, 0 of them "
                                  "undecided, 0 inactive; 0 rows unreadable"
                               << true;
        // The expected text stops at the colon because the network error's own wording follows it.
        QTest::newRow("halfway") << QByteArray("200 OK") << QByteArray("text/csv") << season
                                 << static_cast<int>(season.size() / 2)
                                 << "The schedule could not be downloaded from %1sked-a26.csv: "
                                 << false;
        QTest::newRow("HTML error page")
            << QByteArray("404 Not Found") << QByteArray("text/html")
            << QByteArray("<html><body><h1>Not Found</h1></body></html>") << -1
            << "The schedule could not be downloaded from %1sked-a26.csv: the server answered "
               "404 Not Found. The schedule is as it was."
            << false;
        // The status is a success here, so the page has to be refused by its content.
        QTest::newRow("HTML page served as found")
            << QByteArray("200 OK") << QByteArray("text/html")
            << QByteArray("<!DOCTYPE html><html><body>Moved</body></html>") << -1
            << "The file downloaded from %1sked-a26.csv is not taken: it is not an EiBi schedule "
               "(its first line is no header). The schedule is as it was."
            << false;
        QTest::newRow("empty") << QByteArray("200 OK") << QByteArray("text/csv") << QByteArray()
                               << -1
                               << "The file downloaded from %1sked-a26.csv is not taken: it is "
                                  "not an EiBi schedule (its first line is no header). The "
                                  "schedule is as it was."
                               << false;
        // All 20 rows are readable, but a file below 1000 broadcasts must not replace a full
        // schedule.
        QTest::newRow("too few rows")
            << QByteArray("200 OK") << QByteArray("text/csv") << Season(20) << -1
            << "The file downloaded from %1sked-a26.csv is not taken: it holds 20 broadcasts, "
               "fewer than the 1000 a schedule has. The schedule is as it was."
            << false;
    }
    void download() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(int, cut);
        QFETCH(QString, message);
        QFETCH(bool, taken);
        QTemporaryDir folder;
        const QString path = folder.filePath("schedule.csv");
        // The old file has 1500 broadcasts and the new one 1200, so the count alone shows which
        // one the list holds.
        const QByteArray old = Season(1500);
        {
            // The inner scope closes the file, so all of it is written before the list reads the
            // path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        Server server;
        server.Answer(status, type, body, cut);
        TScheduleList list(path);
        QCOMPARE(list.Schedule().broadcasts.size(), std::size_t(1500));
        ScheduleUpdate update(list, nullptr);
        QString done;
        qint64 received = 0;
        // Both callbacks are set before Start, so no report can be missed.
        update.OnProgress = [&](qint64 bytes, qint64) { received = bytes; };
        update.OnDone = [&](const QString& text) { done = text; };
        update.Start(server.Folder(), At(2026, 4, 2));
        QVERIFY(update.Running());
        // The wait runs the event loop, which the local server needs to answer at all.
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
        QVERIFY(server.Request().startsWith("GET /dx/sked-a26.csv HTTP/1.1\r\n"));
        QVERIFY2(done.startsWith(message.arg(server.Folder())), qPrintable(done));
        QVERIFY(!update.Running());
        if (taken) {
            QCOMPARE(FileBytes(path), body);
            QCOMPARE(list.Schedule().broadcasts.size(), std::size_t(1200));
            // The last progress report must have reached the full size of the body.
            QCOMPARE(received, body.size());
        } else {
            QVERIFY(done.endsWith(" The schedule is as it was."));
            // The bytes are compared, as a file rewritten in part could still hold many readable
            // rows.
            QCOMPARE(FileBytes(path), old);
            QCOMPARE(list.Schedule().broadcasts.size(), std::size_t(1500));
        }
    }

    // Plain HTTP goes nowhere but to the loopback address, even in the tests.
    void plainHttpRefused() {
        QTemporaryDir folder;
        TScheduleList list(folder.filePath("schedule.csv"));
        ScheduleUpdate update(list, nullptr);
        QString done;
        update.OnDone = [&](const QString& text) { done = text; };
        // The loopback permission from initTestCase is in force here and must not open other
        // hosts.
        update.Start("http://www.eibispace.de/dx/", At(2026, 4, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
        QCOMPARE(done, QString("The schedule could not be downloaded from "
                               "http://www.eibispace.de/dx/sked-a26.csv: only https:// addresses "
                               "are fetched. The schedule is as it was."));
        // The folder began empty, so a refused address must not leave even an empty file behind.
        QVERIFY(!QFile::exists(folder.filePath("schedule.csv")));
    }
};

// Sockets and timed waits need an application object with an event loop, but no display.
QTEST_GUILESS_MAIN(TestScheduleUpdate)
#include "tst_schedule_update.moc"
