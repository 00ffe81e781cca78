// The system's serial device on Windows, under Wine, through the port component: COM1 is a
// pseudo-terminal whose received bytes and modem lines tests/windows/with-pty-port lays out (the
// modem shim plays the lines to Wine). The bytes that arrive, the open errors, the lines as read
// and as watched for click tuning.
#include <windows.h>

#include <QFile>
#include <QTest>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "serial/ComPort.h"
#include "serial/SystemSerialDevice.h"
#include "tools/LineLevels.h"

using serial::ComPort;
using serial::ModemLine::Cts;
using serial::ModemLine::Dcd;
using serial::ModemLine::Dsr;
using testing::kAtRest;
using testing::kCtsDropped;
using testing::kDcdDropped;
using testing::kWatchedLines;

namespace {

// A Unix path the harness gives in `variable`, as the program under Wine reaches it.
QString UnixPath(const char* variable) {
    return QStringLiteral("Z:") + qEnvironmentVariable(variable);
}

QByteArray ReceivedOnCom1() {
    QFile file(UnixPath("QUARNEL_COM1_CAPTURE"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the lines the shim plays on every pseudo-terminal; written whole and moved into place, so
// Wine never reads half.
void PlayLines(std::uint8_t status) {
    QByteArray words = "wait ";
    if (status & Cts) words += "cts ";
    if (status & Dsr) words += "dsr ";
    if (status & Dcd) words += "dcd ";
    const QString path = UnixPath("QUARNEL_MODEM_LINES");
    QFile next(path + ".next");
    QVERIFY(next.open(QIODevice::WriteOnly));
    next.write(words + '\n');
    next.close();
    QVERIFY(::MoveFileExW(reinterpret_cast<const wchar_t*>(next.fileName().utf16()),
                          reinterpret_cast<const wchar_t*>(path.utf16()),
                          MOVEFILE_REPLACE_EXISTING));
}

// The port component on the system's device, on whatever device `path` names.
struct Link {
    Link() {
        port = std::make_unique<ComPort>(serial::MakeSystemSerialDevice(),
                                         [this](std::uint16_t) { return path; });
        port->OnTriggerStatus = [this](ComPort*, std::uint16_t handle) {
            reports.push_back(handle);
        };
    }

    std::string path = "\\\\.\\COM1";
    std::unique_ptr<ComPort> port;
    std::vector<std::uint16_t> reports;
};

}  // namespace

class Win32SerialTest : public QObject {
    Q_OBJECT

private slots:
    void init() { PlayLines(kAtRest); }

    void aCommandArrivesExactly() {
        Link link;
        const QByteArray before = ReceivedOnCom1();
        const QByteArray command = "K00145312000000000\r\n";
        link.port->PutBlock(command.constData(), static_cast<std::uint16_t>(command.size()));
        QVERIFY(link.port->Open());
        QTRY_COMPARE(ReceivedOnCom1().mid(before.size()), command);

        link.port->SetOpen(false);
        QCOMPARE(link.port->State(), serial::TPortState::psClosed);
        // The handle is gone: the same port opens again and carries the next command.
        link.port->PutBlock("J4501\r\n", 7);
        QTRY_COMPARE(ReceivedOnCom1().mid(before.size()), command + "J4501\r\n");
    }

    void openErrors_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("firstLine");
        // COM99 is named nowhere; COM2 is a port the system refuses with "access denied", as it
        // refuses a port another program holds (tests/windows/with-pty-port).
        QTest::newRow("missing") << "COM99"
                                 << "ie_BadId - Specified comport doesn't exist";
        QTest::newRow("busy") << "COM2"
                              << "ie_Open - device already open";
    }
    void openErrors() {
        QFETCH(QString, port);
        QFETCH(QString, firstLine);
        Link link;
        link.path = "\\\\.\\" + port.toStdString();
        try {
            link.port->SetOpen(true);
            QFAIL("the open succeeded");
        } catch (const core::Exception& error) {
            QCOMPARE(QString::fromStdString(error.Message()).section('\n', 0, 0), firstLine);
        }
        QVERIFY(!link.port->Open());
    }

    void linesAsRead() {
        Link link;
        link.port->SetOpen(true);
        QVERIFY(link.port->GetCTS());
        QVERIFY(link.port->GetDCD());
        PlayLines(kCtsDropped);
        QTRY_VERIFY(!link.port->GetCTS());
        QVERIFY(link.port->GetDCD());
        PlayLines(kDcdDropped);
        QTRY_VERIFY(!link.port->GetDCD());
        QVERIFY(link.port->GetCTS());
    }

    // A click drops CTS or DCD: the device's own watch of the lines reports it once.
    void clickTuningSeesAClick_data() {
        QTest::addColumn<int>("click");
        QTest::newRow("CTS drops (a step up)") << int{kCtsDropped};
        QTest::newRow("DCD drops (a step down)") << int{kDcdDropped};
    }
    void clickTuningSeesAClick() {
        QFETCH(int, click);
        Link link;
        const std::uint16_t trigger = link.port->AddStatusTrigger(ComPort::kStatusTrigger);
        link.port->SetStatusTrigger(trigger, kWatchedLines, true);
        QTest::qWait(200);  // the watch is waiting before the line moves, as a real click comes
        QVERIFY(link.reports.empty());
        PlayLines(static_cast<std::uint8_t>(click));
        QTRY_COMPARE(link.reports, std::vector<std::uint16_t>{trigger});
    }
};

QTEST_GUILESS_MAIN(Win32SerialTest)
#include "tst_win32_serial.moc"
