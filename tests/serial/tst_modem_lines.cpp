// Click tuning's lines through the real serial device: pseudo-terminals whose CTS, DSR, DCD and
// ring indicator the modem shim plays, watched by the device's own line watcher. Nothing here
// reads the lines from the test: every report must come from the watcher.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "serial/ComPort.h"
#include "serial/SystemSerialDevicePosix.h"
#include "tools/LineLevels.h"
#include "tools/ModemShim.h"
#include "tools/Pty.h"

using serial::ComPort;
using serial::LineWatcher;
using serial::QtSerialDevice;
using testing::kAtRest;
using testing::kCtsDropped;
using testing::kWatchedLines;
using testing::PlayedLines;
using testing::Pty;

Q_DECLARE_METATYPE(serial::LineWatcher::Mode)

namespace {

// A port on the real device over a pseudo-terminal, with its trigger armed at rest.
struct Link {
    Link() {
        auto owned = std::make_unique<QtSerialDevice>();
        device = owned.get();
        port = std::make_unique<ComPort>(std::move(owned),
                                         [this](std::uint16_t) { return pty.slavePath(); });
        port->OnTriggerStatus = [this](ComPort*, std::uint16_t handle) {
            reports.push_back(handle);
        };
    }

    std::uint16_t armTrigger() {
        const std::uint16_t handle = port->AddStatusTrigger(ComPort::kStatusTrigger);
        port->SetStatusTrigger(handle, kWatchedLines, true);
        return handle;
    }

    Pty pty;
    QtSerialDevice* device = nullptr;
    std::unique_ptr<ComPort> port;
    std::vector<std::uint16_t> reports;
};

}  // namespace

class ModemLinesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void lineChangeReachesTheTrigger_data();
    void lineChangeReachesTheTrigger();
    void closeStopsTheWatch_data();
    void closeStopsTheWatch();
    void vanishedDeviceEndsTheWatch();

private:
    void addWatchRows();

    QTemporaryDir folder_;
    std::unique_ptr<PlayedLines> lines_;
};

void ModemLinesTest::initTestCase() {
    QVERIFY2(testing::ModemShimLoaded(), "the modem shim is not preloaded");
    QVERIFY(folder_.isValid());
    lines_ = std::make_unique<PlayedLines>(folder_.filePath("lines").toStdString());
}

void ModemLinesTest::init() {
    lines_->setWaitSupported(false);
    lines_->set(kAtRest);
}

// The driver either lets the watcher wait for line changes or makes it read them in turn.
void ModemLinesTest::addWatchRows() {
    QTest::addColumn<bool>("waitSupported");
    QTest::addColumn<LineWatcher::Mode>("mode");

    QTest::newRow("driver can wait") << true << LineWatcher::Mode::Waiting;
    QTest::newRow("driver cannot wait (EINVAL): polled") << false << LineWatcher::Mode::Polling;
}

void ModemLinesTest::lineChangeReachesTheTrigger_data() {
    addWatchRows();
}

void ModemLinesTest::lineChangeReachesTheTrigger() {
    QFETCH(bool, waitSupported);
    QFETCH(LineWatcher::Mode, mode);
    lines_->setWaitSupported(waitSupported);
    Link link;
    QVERIFY(link.pty.ok());
    const std::uint16_t handle = link.armTrigger();
    QTRY_COMPARE(link.device->lineWatch(), mode);
    // Like a real driver's, the wait sees only the changes made once it has begun.
    if (waitSupported) QTRY_COMPARE(testing::ModemShimWaiters(), 1);

    lines_->set(kCtsDropped);
    QTRY_COMPARE(link.reports, (std::vector<std::uint16_t>{handle}));
    QVERIFY(!link.port->GetCTS());
    QVERIFY(link.port->GetDCD());

    // Armed again, the rise is reported too.
    link.port->SetStatusTrigger(handle, kWatchedLines, true);
    if (waitSupported) QTRY_COMPARE(testing::ModemShimWaiters(), 1);
    lines_->set(kAtRest);
    QTRY_COMPARE(link.reports.size(), std::size_t{2});
}

void ModemLinesTest::closeStopsTheWatch_data() {
    addWatchRows();
}

// A close ends the watch at once, also a watcher blocked in the driver's wait; the trigger waits
// for the reopen, which finds the lines moved and reports.
void ModemLinesTest::closeStopsTheWatch() {
    QFETCH(bool, waitSupported);
    QFETCH(LineWatcher::Mode, mode);
    lines_->setWaitSupported(waitSupported);
    Link link;
    QVERIFY(link.pty.ok());
    const std::uint16_t handle = link.armTrigger();
    QTRY_COMPARE(link.device->lineWatch(), mode);
    if (waitSupported) QTRY_COMPARE(testing::ModemShimWaiters(), 1);

    link.port->SetOpen(false);
    QCOMPARE(link.device->lineWatch(), LineWatcher::Mode::Stopped);
    QCOMPARE(testing::ModemShimWaiters(), 0);
    lines_->set(kCtsDropped);
    QTest::qWait(50);
    QVERIFY(link.reports.empty());

    link.port->SetOpen(true);
    QTRY_COMPARE(link.reports, (std::vector<std::uint16_t>{handle}));
    QTRY_COMPARE(link.device->lineWatch(), mode);
}

// Unplugged: the watch ends instead of spinning on errors, and the link closes.
void ModemLinesTest::vanishedDeviceEndsTheWatch() {
    Link link;
    QVERIFY(link.pty.ok());
    link.armTrigger();
    QTRY_COMPARE(link.device->lineWatch(), LineWatcher::Mode::Polling);

    link.pty.hangUp();

    QTRY_VERIFY(!link.port->Open());
    QVERIFY(link.device->isLost());
    QCOMPARE(link.device->lineWatch(), LineWatcher::Mode::Stopped);
    QVERIFY(link.reports.empty());
}

int main(int argc, char** argv) {
    testing::RestartWithModemShim(argv);
    QCoreApplication application(argc, argv);
    ModemLinesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modem_lines.moc"
