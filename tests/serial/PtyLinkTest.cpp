// The port on Qt SerialPort against pseudo-terminals: the test holds the master side, the port
// opens the slave side as if it were the receiver's serial port.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Exception.h"
#include "serial/ComPort.h"
#include "serial/PortNames.h"
#include "serial/QtSerialDevice.h"

using serial::ComPort;
using serial::QtSerialDevice;

namespace {

class Pty {
public:
    Pty() {
        char name[PATH_MAX] = {};
        int slave = -1;
        if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
        ::close(slave);  // the port opens it by name, as it would a real device
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        slavePath_ = name;
    }
    ~Pty() { hangUp(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }

    // What the "receiver" got, waiting up to a second for `expected` bytes. Only the system is
    // waited on here, never the event loop: bytes still queued inside the port would not come.
    QByteArray receive(qsizetype expected) {
        QByteArray received;
        char buffer[256];
        while (received.size() < expected) {
            pollfd watch{master_, POLLIN, 0};
            if (::poll(&watch, 1, 1000) <= 0) break;
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            received.append(buffer, got);
        }
        return received;
    }

    // Like pulling the adapter out.
    void hangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::Exception& error) {
        return error.Message();
    }
    return {};
}

const QByteArray kFrequencyCommand("K00145000000050100\r\n");

}  // namespace

class PtyLinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bytesReachTheDriverBeforePutBlockReturns();
    void secondOpenOfOneDeviceIsBusy();
    void missingDeviceIsBadId();
    void unpluggedDeviceGivesOneErrorThenReopens_data();
    void unpluggedDeviceGivesOneErrorThenReopens();
    void deviceWithoutModemLinesNeverReports();

private:
    // Points port number `n` at `target` through the user's ports folder.
    void linkPort(std::uint16_t n, const std::string& target);

    QTemporaryDir config_;
};

void PtyLinkTest::initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    QVERIFY(QDir(config_.path()).mkpath("Kavro Programs/Quarnel/ports"));
}

void PtyLinkTest::linkPort(std::uint16_t n, const std::string& target) {
    const std::filesystem::path entry =
        config_.path().toStdString() + "/Kavro Programs/Quarnel/ports/com" + std::to_string(n);
    std::filesystem::remove(entry);
    std::filesystem::create_symlink(target, entry);
}

void PtyLinkTest::bytesReachTheDriverBeforePutBlockReturns() {
    Pty pty;
    QVERIFY(pty.ok());
    ComPort port(std::make_unique<QtSerialDevice>(),
                 [&](std::uint16_t) { return pty.slavePath(); });

    port.PutBlock(kFrequencyCommand.constData(), 20);
    QCOMPARE(pty.receive(20), kFrequencyCommand);

    port.PutBlock("G1\r\nleftover", 4);
    QCOMPARE(pty.receive(4), QByteArray("G1\r\n"));
}

void PtyLinkTest::secondOpenOfOneDeviceIsBusy() {
    Pty pty;
    QVERIFY(pty.ok());
    linkPort(5, pty.slavePath());
    ComPort first(std::make_unique<QtSerialDevice>(), serial::DevicePathForPort);
    first.SetComNumber(5);
    first.SetOpen(true);

    // The same device by its own name: the link must not hide that it is taken.
    ComPort second(std::make_unique<QtSerialDevice>(),
                   [&](std::uint16_t) { return pty.slavePath(); });
    QCOMPARE(ErrorOf([&] { second.SetOpen(true); }), std::string("ie_Open - device already open"));
    QVERIFY(!second.Open());

    first.SetOpen(false);
    second.SetOpen(true);
    QVERIFY(second.Open());
}

void PtyLinkTest::missingDeviceIsBadId() {
    const std::string missing = config_.filePath("no-such-device").toStdString();
    ComPort port(std::make_unique<QtSerialDevice>(), [&](std::uint16_t) { return missing; });

    QCOMPARE(ErrorOf([&] { port.PutBlock("X", 1); }),
             std::string("ie_BadId - Specified comport doesn't exist"));
    QVERIFY(!port.Open());
}

void PtyLinkTest::unpluggedDeviceGivesOneErrorThenReopens_data() {
    QTest::addColumn<bool>("eventLoopRunsFirst");

    QTest::newRow("noticed while idle") << true;
    QTest::newRow("found by the next command") << false;
}

void PtyLinkTest::unpluggedDeviceGivesOneErrorThenReopens() {
    QFETCH(bool, eventLoopRunsFirst);
    auto pty = std::make_unique<Pty>();
    QVERIFY(pty->ok());
    linkPort(7, pty->slavePath());
    auto owned = std::make_unique<QtSerialDevice>();
    const QtSerialDevice* device = owned.get();
    ComPort port(std::move(owned), serial::DevicePathForPort);
    port.SetComNumber(7);
    port.PutBlock("A", 1);
    QCOMPARE(pty->receive(1), QByteArray("A"));

    pty->hangUp();
    if (eventLoopRunsFirst) {
        // Released at once, so the hung-up port cannot keep the loop busy with errors.
        QTRY_VERIFY(!device->isOpen());
        QTRY_VERIFY(!port.Open());
    }

    const std::string gone = "The serial device " + serial::DevicePathForPort(7) +
                             " is gone (unplugged?); the link is closed";
    QCOMPARE(ErrorOf([&] { port.PutBlock("B", 1); }), gone);
    QVERIFY(!port.Open());
    QVERIFY(!device->isOpen());

    // Plugged in again (here: another pseudo-terminal behind the same port entry).
    pty = std::make_unique<Pty>();
    QVERIFY(pty->ok());
    linkPort(7, pty->slavePath());
    QCOMPARE(ErrorOf([&] { port.PutBlock("C", 1); }), std::string());
    QCOMPARE(pty->receive(1), QByteArray("C"));
}

void PtyLinkTest::deviceWithoutModemLinesNeverReports() {
    Pty pty;
    QVERIFY(pty.ok());
    ComPort port(std::make_unique<QtSerialDevice>(),
                 [&](std::uint16_t) { return pty.slavePath(); });
    int reports = 0;
    port.OnTriggerStatus = [&](ComPort*, std::uint16_t) { ++reports; };

    const std::uint16_t handle = port.AddStatusTrigger(ComPort::kStatusTrigger);
    port.SetStatusTrigger(handle, 176, true);
    QVERIFY(!port.GetCTS());
    QVERIFY(!port.GetDCD());
    port.PutBlock("X", 1);
    QTest::qWait(50);

    QCOMPARE(reports, 0);
    QVERIFY(port.Open());
}

QTEST_GUILESS_MAIN(PtyLinkTest)
#include "PtyLinkTest.moc"
