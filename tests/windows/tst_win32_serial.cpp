// The system's serial device on Windows, under Wine, through the port component: COM1 is a
// pseudo-terminal whose received bytes and modem lines tests/windows/with-pty-port lays out (the
// modem shim plays the lines to Wine). The bytes that arrive, the open errors, the lines as read
// and as watched for click tuning.
#include <windows.h>

#include <QFile>
#include <QTest>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "serial/ComPort.h"
#include "serial/LineWatcherWin32.h"
#include "serial/LinkError.h"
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

// Makes COM1's device go away, as an adapter pulled out does, or come back as a new terminal
// (tests/windows/pty-port).
void SetCom1Gone(bool gone) {
    QFile flag(UnixPath("QUARNEL_COM1_CAPTURE") + ".gone");
    if (gone)
        QVERIFY(flag.open(QIODevice::WriteOnly));
    else
        QVERIFY(flag.remove());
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

// Sends the command every 100 ms until it fails (for up to 10 s); the failure.
std::optional<serial::LinkError> FirstFailure(Link& link, const QByteArray& command) {
    for (int tries = 0; tries < 100; ++tries) {
        try {
            link.port->PutBlock(command.constData(), static_cast<std::uint16_t>(command.size()));
        } catch (const serial::LinkError& error) {
            return error;
        }
        QTest::qWait(100);
    }
    return std::nullopt;
}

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

    // The errors that say the device is not there are its loss; those of a device that is there
    // (a write's time limit, a wait the driver does not offer) are not.
    void deviceLossErrors_data() {
        QTest::addColumn<unsigned long>("error");
        QTest::addColumn<bool>("loss");
        const struct {
            const char* name;
            unsigned long error;
            bool loss;
        } rows[] = {
            {"ERROR_NOT_READY (Wine, terminal closed)", ERROR_NOT_READY, true},
            {"ERROR_GEN_FAILURE", ERROR_GEN_FAILURE, true},
            {"ERROR_DEVICE_NOT_CONNECTED", ERROR_DEVICE_NOT_CONNECTED, true},
            {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, true},
            {"ERROR_INVALID_HANDLE", ERROR_INVALID_HANDLE, true},
            {"ERROR_BAD_COMMAND", ERROR_BAD_COMMAND, true},
            {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED, true},
            {"ERROR_OPERATION_ABORTED", ERROR_OPERATION_ABORTED, true},
            {"ERROR_DEV_NOT_EXIST", ERROR_DEV_NOT_EXIST, true},
            {"ERROR_SEM_TIMEOUT", ERROR_SEM_TIMEOUT, false},
            {"ERROR_INVALID_PARAMETER", ERROR_INVALID_PARAMETER, false},
            {"ERROR_NOT_SUPPORTED", ERROR_NOT_SUPPORTED, false},
            {"ERROR_INVALID_FUNCTION", ERROR_INVALID_FUNCTION, false},
            {"ERROR_IO_PENDING", ERROR_IO_PENDING, false},
        };
        for (const auto& row : rows) QTest::newRow(row.name) << row.error << row.loss;
    }
    void deviceLossErrors() {
        QFETCH(unsigned long, error);
        QFETCH(bool, loss);
        QCOMPARE(serial::IsDeviceLoss(error), loss);
    }

    // COM1's device goes away under the open link: the first command after says it is gone and
    // closes the link; once the device is back, the next command opens it again and arrives.
    void aDeviceThatGoesAndComesBack() {
        Link link;
        const QByteArray before = ReceivedOnCom1();
        link.port->PutBlock("H101\r\n", 6);
        QTRY_COMPARE(ReceivedOnCom1().mid(before.size()), QByteArray("H101\r\n"));

        SetCom1Gone(true);
        const std::optional<serial::LinkError> gone = FirstFailure(link, "J4501\r\n");
        QVERIFY(gone);
        QVERIFY2(gone->WhatFailed().stage == serial::LinkError::Stage::Gone,
                 gone->Message().c_str());
        QVERIFY(!link.port->Open());

        SetCom1Gone(false);
        const QByteArray back = ReceivedOnCom1();
        // Until the new terminal is behind COM1 the open fails: the device is not there.
        for (int tries = 0; tries < 100; ++tries) {
            try {
                link.port->PutBlock("J4502\r\n", 7);
                break;
            } catch (const serial::LinkError& error) {
                QVERIFY2(error.WhatFailed().stage == serial::LinkError::Stage::Open,
                         error.Message().c_str());
                QTest::qWait(100);
            }
        }
        QVERIFY(link.port->Open());
        QTRY_COMPARE(ReceivedOnCom1().mid(back.size()), QByteArray("J4502\r\n"));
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
