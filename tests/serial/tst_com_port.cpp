#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "serial/ComPort.h"
#include "serial/FakeSerialDevice.h"
#include "tools/LineLevels.h"
#include "tools/TestHelpers.h"

using serial::ComPort;
using serial::FakeSerialDevice;
using serial::OpenError;
using serial::TPortState;
using Events = std::vector<std::string>;

Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(serial::OpenError)

namespace {

using testing::DeliverPending;
using testing::ErrorOf;
using testing::kAtRest;
using testing::kCtsDropped;
using testing::kWatchedLines;
using testing::MessageOf;

std::string PathOf(std::uint16_t n) {
    return "COM" + std::to_string(n);
}

// A port on a fake device, recording every trigger report it delivers.
struct Link {
    Link() {
        auto owned = std::make_unique<FakeSerialDevice>();
        device = owned.get();
        port = std::make_unique<ComPort>(std::move(owned), PathOf);
        port->OnTriggerStatus = [this](ComPort* reporter, std::uint16_t handle) {
            QCOMPARE(reporter, port.get());
            reports.push_back(handle);
            if (onReport) onReport(handle);
        };
    }

    // Adds the one trigger and arms it, as the main window does at start.
    std::uint16_t armTrigger() {
        const std::uint16_t handle = port->AddStatusTrigger(ComPort::kStatusTrigger);
        port->SetStatusTrigger(handle, kWatchedLines, true);
        return handle;
    }

    FakeSerialDevice* device = nullptr;
    std::unique_ptr<ComPort> port;
    std::vector<std::uint16_t> reports;
    std::function<void(std::uint16_t)> onReport;
};

}  // namespace

class ComPortTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnDemandOnce();
    void putBlockHandsOverExactlyCount_data();
    void putBlockHandsOverExactlyCount();
    void portNumberChange_data();
    void portNumberChange();
    void openFailure_data();
    void openFailure();
    void failedMoveKeepsTriggersForTheNextOpen();
    void closeAndReopenKeepTrigger();
    void triggerFiresOnWatchedLinesOnly_data();
    void triggerFiresOnWatchedLinesOnly();
    void triggerReportsOncePerArming();
    void reportWaitsForTheEventLoop();
    void referenceCarriedOverPortChangeReportsOnce();
    void linesOnClosedLinkReadNotAssertedWithoutOpening();
    void deviceWithoutLinesKeepsLastByte();
    void lostDeviceGivesOneError_data();
    void lostDeviceGivesOneError();
    void portChangeDropsPendingLossError();
    void refusedWriteRaisesAndKeepsLinkOpen();
    void triggerCallsOpenClosedLink();
    void triggerOutlivesAPortThatWillNotOpen();
    void armingOnAPortThatWillNotOpenTakesTheReferenceAtTheOpen();
    void armingWithoutOpenWaitsForTheNextOpen();
    void numberThatNamesNoCertainDeviceOpensNothing();
    void deviceIsDecidedWhenThePortIsChosen();
};

void ComPortTest::opensOnDemandOnce() {
    Link link;
    QVERIFY(!link.port->Open());
    QCOMPARE(link.port->State(), TPortState::psClosed);

    link.port->PutBlock("AB", 2);
    link.port->PutBlock("CD", 2);

    QCOMPARE(link.device->events(), (Events{"open:COM1", "write:AB", "write:CD"}));
    QVERIFY(link.port->Open());
    QCOMPARE(link.port->State(), TPortState::psOpen);
    QCOMPARE(link.port->DevicePath(), std::string("COM1"));
}

void ComPortTest::putBlockHandsOverExactlyCount_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");

    QTest::newRow("frequency command") << QByteArray("K00145000000050100\r\n") << 20;
    QTest::newRow("prefix of a longer text") << QByteArray("G1\r\nleftover") << 4;
    QTest::newRow("zero byte inside") << QByteArray("A\0B\r\n", 5) << 5;
}

void ComPortTest::putBlockHandsOverExactlyCount() {
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    Link link;

    link.port->PutBlock(text.constData(), static_cast<std::uint16_t>(count));

    QCOMPARE(link.device->writes(), (Events{std::string(text.constData(), count)}));
}

void ComPortTest::portNumberChange_data() {
    QTest::addColumn<bool>("startOpen");
    QTest::addColumn<int>("newNumber");
    QTest::addColumn<Events>("expectedEvents");

    QTest::newRow("open, other number: moved") << true << 3 << Events{"close", "open:COM3"};
    QTest::newRow("open, same number: nothing") << true << 1 << Events{};
    QTest::newRow("closed, other number: only set") << false << 3 << Events{};
    QTest::newRow("closed, same number: nothing") << false << 1 << Events{};
}

void ComPortTest::portNumberChange() {
    QFETCH(bool, startOpen);
    QFETCH(int, newNumber);
    QFETCH(Events, expectedEvents);
    Link link;
    if (startOpen) link.port->SetOpen(true);
    link.device->clearRecords();

    link.port->SetComNumber(static_cast<std::uint16_t>(newNumber));

    QCOMPARE(link.device->events(), expectedEvents);
    QCOMPARE(link.port->ComNumber(), newNumber);
    QCOMPARE(link.port->Open(), startOpen);

    // Whatever happened, the next command goes to the new number.
    link.port->PutBlock("X", 1);
    QCOMPARE(link.port->DevicePath(), PathOf(static_cast<std::uint16_t>(newNumber)));
}

void ComPortTest::openFailure_data() {
    QTest::addColumn<OpenError>("error");
    QTest::addColumn<QString>("device");  // the system device behind COM3, when it is a link
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("joiningHelps");  // for a refused permission
    QTest::addColumn<QString>("message");

    QTest::newRow("no such port") << OpenError::NotFound << ""
                                  << ""
                                  << "" << true
                                  << "ie_BadId - Specified comport doesn't exist\n"
                                     "No such device: COM3";
    QTest::newRow("no device behind the link: unplugged")
        << OpenError::NotFound << "/dev/ttyUSB0"
        << ""
        << "" << true
        << "ie_BadId - Specified comport doesn't exist\nThe device chosen for port 3 is unplugged: "
           "/dev/ttyUSB0\nPlug it in, or choose another under Device in Menu \u2192 Setup";
    QTest::newRow("held elsewhere") << OpenError::Busy << ""
                                    << ""
                                    << "" << true << "ie_Open - device already open";
    QTest::newRow("held by a known program")
        << OpenError::Busy << "/dev/ttyUSB0"
        << "minicom (PID 4242)"
        << "" << true
        << "ie_Open - device already open\n/dev/ttyUSB0 is held by minicom (PID 4242)";
    QTest::newRow("permission")
        << OpenError::PermissionDenied << "/dev/ttyUSB0"
        << ""
        << "uucp" << true
        << "No permission to open /dev/ttyUSB0\n"
           "Join its group uucp: sudo usermod -aG uucp $USER, then log out and in";
    QTest::newRow("permission, group unknown")
        << OpenError::PermissionDenied << ""
        << ""
        << "" << true
        << "No permission to open COM3\n"
           "Join its group dialout: sudo usermod -aG dialout $USER, then log out and in";
    // A group that may not use the device (or root's) is no advice: its permissions are.
    for (const char* group : {"root", "tty"}) {
        QTest::addRow("permission, joining %s would not help", group)
            << OpenError::PermissionDenied << "/dev/ttyUSB0"
            << "" << group << false
            << "No permission to open /dev/ttyUSB0\nThe device's permissions do not allow it: a "
               "udev rule giving it to your group, or the administrator, can";
    }
    QTest::newRow("other") << OpenError::Other << ""
                           << ""
                           << "" << true
                           << "Cannot open the serial device COM3: Input/output error";
}

void ComPortTest::openFailure() {
    QFETCH(OpenError, error);
    QFETCH(QString, device);
    QFETCH(QString, holder);
    QFETCH(QString, group);
    QFETCH(bool, joiningHelps);
    QFETCH(QString, message);
    Link link;
    serial::OpenResult failure;
    failure.joiningGroupHelps = joiningHelps;
    failure.error = error;
    failure.detail = "Input/output error";
    failure.device = device.toStdString();
    failure.holder = holder.toStdString();
    failure.group = group.toStdString();
    link.device->setOpenFailure("COM3", failure);
    link.port->SetOpen(true);

    // Moving the open link fails after the old port has been closed.
    QCOMPARE(MessageOf([&] { link.port->SetComNumber(3); }), message);
    QVERIFY(!link.port->Open());
    QCOMPARE(link.port->State(), TPortState::psClosed);
    QCOMPARE(link.port->ComNumber(), std::uint16_t{3});

    // Every later command tries again, says the same and writes nothing.
    QCOMPARE(MessageOf([&] { link.port->PutBlock("X", 1); }), message);
    QVERIFY(link.device->writes().empty());
    QCOMPARE(link.device->openAttempts(), (Events{"COM1", "COM3", "COM3"}));
    // The error names what failed: the same port, the same way, at every try.
    try {
        link.port->PutBlock("X", 1);
        QFAIL("the open did not fail");
    } catch (const serial::LinkError& failed) {
        QVERIFY(failed.WhatFailed() ==
                (serial::LinkError::Failure{"COM3", serial::LinkError::Stage::Open, error}));
    }
}

void ComPortTest::failedMoveKeepsTriggersForTheNextOpen() {
    Link link;
    link.device->setModemStatus(kAtRest);
    const std::uint16_t handle = link.armTrigger();
    link.device->setOpenFailure("COM3", OpenError::NotFound);
    QVERIFY(!ErrorOf([&] { link.port->SetComNumber(3); }).empty());

    link.device->clearOpenFailure("COM3");
    link.device->setModemStatus("COM3", kCtsDropped);
    link.port->PutBlock("X", 1);
    DeliverPending();

    // Still armed with the reference taken on COM1.
    QCOMPARE(link.reports, (std::vector<std::uint16_t>{handle}));
}

void ComPortTest::closeAndReopenKeepTrigger() {
    Link link;
    link.device->setModemStatus(kAtRest);
    const std::uint16_t handle = link.armTrigger();

    link.port->SetOpen(false);
    link.device->setModemStatus(kCtsDropped);  // the lines move while the link is closed
    DeliverPending();
    QVERIFY(link.reports.empty());

    link.port->SetOpen(true);
    DeliverPending();
    QCOMPARE(link.reports, (std::vector<std::uint16_t>{handle}));

    // Reported once; reopening again brings it back disarmed, as it was at the close.
    link.port->SetOpen(false);
    link.device->setModemStatus(kAtRest);
    link.port->SetOpen(true);
    DeliverPending();
    QCOMPARE(link.reports.size(), std::size_t{1});
}

void ComPortTest::triggerFiresOnWatchedLinesOnly_data() {
    QTest::addColumn<int>("newStatus");
    QTest::addColumn<bool>("fires");

    QTest::newRow("CTS drops") << 0xA0 << true;
    QTest::newRow("DCD drops") << 0x30 << true;
    QTest::newRow("DSR alone drops") << 0x90 << true;
    QTest::newRow("ring indicator rises") << 0xF0 << false;
    QTest::newRow("change flags only") << 0xBF << false;
    QTest::newRow("no change") << 0xB0 << false;
}

void ComPortTest::triggerFiresOnWatchedLinesOnly() {
    QFETCH(int, newStatus);
    QFETCH(bool, fires);
    Link link;
    link.device->setModemStatus(kAtRest);
    link.armTrigger();

    link.device->setModemStatus(static_cast<std::uint8_t>(newStatus));
    DeliverPending();

    QCOMPARE(link.reports.size(), std::size_t{fires ? 1u : 0u});
}

void ComPortTest::triggerReportsOncePerArming() {
    Link link;
    link.device->setModemStatus(kAtRest);
    const std::uint16_t handle = link.armTrigger();
    QCOMPARE(handle, std::uint16_t{1});
    link.onReport = [&](std::uint16_t) {
        // The handler may run an event loop (an error box) while the lines move on: the trigger
        // is disarmed by now, so nothing reports inside it.
        link.device->setModemStatus(0);
        DeliverPending();
    };

    link.device->setModemStatus(kCtsDropped);
    DeliverPending();
    link.device->setModemStatus(kAtRest);
    DeliverPending();
    QCOMPARE(link.reports.size(), std::size_t{1});

    // Arming again takes the levels of now as the reference.
    link.onReport = {};
    link.port->SetStatusTrigger(handle, kWatchedLines, true);
    DeliverPending();
    QCOMPARE(link.reports.size(), std::size_t{1});
    link.device->setModemStatus(kCtsDropped);
    DeliverPending();
    QCOMPARE(link.reports.size(), std::size_t{2});
}

void ComPortTest::reportWaitsForTheEventLoop() {
    Link link;
    link.device->setModemStatus(kAtRest);
    link.armTrigger();

    link.device->setModemStatus(kCtsDropped);
    QVERIFY(link.reports.empty());

    // A modal box runs a loop of its own; the report must get through it too.
    QEventLoop modalLoop;
    link.onReport = [&](std::uint16_t) { modalLoop.quit(); };
    QTimer::singleShot(5000, &modalLoop, &QEventLoop::quit);
    modalLoop.exec();
    QCOMPARE(link.reports.size(), std::size_t{1});
}

void ComPortTest::referenceCarriedOverPortChangeReportsOnce() {
    Link link;
    link.device->setModemStatus("COM1", kAtRest);
    link.device->setModemStatus("COM3", kCtsDropped);
    const std::uint16_t handle = link.armTrigger();

    link.port->SetComNumber(3);
    QVERIFY(link.reports.empty());  // not inside the call that moved the link
    DeliverPending();
    DeliverPending();

    QCOMPARE(link.reports, (std::vector<std::uint16_t>{handle}));
    QVERIFY(!link.port->GetCTS());
}

void ComPortTest::linesOnClosedLinkReadNotAssertedWithoutOpening() {
    Link link;
    link.device->setModemStatus(kAtRest);

    QVERIFY(!link.port->GetCTS());
    QVERIFY(!link.port->GetDCD());

    QVERIFY(!link.port->Open());
    QVERIFY(link.device->openAttempts().empty());
    QCOMPARE(link.device->modemStatusReads(), 0);
}

void ComPortTest::deviceWithoutLinesKeepsLastByte() {
    Link link;
    link.device->setModemStatus(kAtRest);
    link.armTrigger();
    QVERIFY(link.port->GetCTS());

    link.device->setCanReportLines(false);
    link.device->setModemStatus(0);  // told of a change it cannot read
    DeliverPending();

    QVERIFY(link.port->GetCTS());
    QVERIFY(link.port->GetDCD());
    QVERIFY(link.reports.empty());
}

void ComPortTest::lostDeviceGivesOneError_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("backBeforeTheNextCommand");

    QTest::newRow("reported from the event loop") << "notified" << false;
    QTest::newRow("vanished unnoticed") << "silent" << false;
    QTest::newRow("found by the write") << "on write" << false;
    // Lost while the link lay idle and back before the user acts: nothing to tell.
    QTest::newRow("reported, then back") << "notified" << true;
    QTest::newRow("unnoticed, then back") << "silent" << true;
}

// One error per loss, for the command that finds the device missing; none once it is back.
void ComPortTest::lostDeviceGivesOneError() {
    QFETCH(QString, how);
    QFETCH(bool, backBeforeTheNextCommand);
    Link link;
    link.device->setModemStatus(kAtRest);
    const std::uint16_t handle = link.armTrigger();
    link.port->PutBlock("A", 1);

    if (how == "on write") {
        link.device->loseOnNextWrite();
    } else {
        link.device->loseDevice(how == "notified");
        DeliverPending();
        QCOMPARE(link.port->Open(), how != "notified");
    }
    if (!backBeforeTheNextCommand) {
        link.device->setOpenFailure("COM1", OpenError::NotFound);
        const std::string gone = "The serial device COM1 is gone (unplugged?); the link is closed";
        QCOMPARE(ErrorOf([&] { link.port->PutBlock("B", 1); }), gone);
        QVERIFY(!link.port->Open());
        QVERIFY(!link.device->isOpen());
        // Still missing: the open's own error, as for any port that will not open.
        QVERIFY(ErrorOf([&] { link.port->PutBlock("B", 1); }).starts_with("ie_BadId"));
        link.device->clearOpenFailure("COM1");  // the adapter is back
    }

    // The next command opens afresh, the trigger as it was.
    link.device->clearRecords();
    link.device->setModemStatus(kCtsDropped);
    QCOMPARE(ErrorOf([&] { link.port->PutBlock("C", 1); }), std::string());
    QCOMPARE(link.device->events(), (Events{"open:COM1", "write:C"}));
    DeliverPending();
    QCOMPARE(link.reports, (std::vector<std::uint16_t>{handle}));
}

void ComPortTest::portChangeDropsPendingLossError() {
    Link link;
    link.port->SetOpen(true);
    link.device->loseDevice(true);
    DeliverPending();

    link.port->SetComNumber(3);

    QCOMPARE(ErrorOf([&] { link.port->PutBlock("X", 1); }), std::string());
    QCOMPARE(link.device->openPath(), std::string("COM3"));
}

void ComPortTest::refusedWriteRaisesAndKeepsLinkOpen() {
    Link link;
    link.port->SetOpen(true);
    link.device->setRefuseWrites(true, "Resource temporarily unavailable");

    QCOMPARE(ErrorOf([&] { link.port->PutBlock("X", 1); }),
             std::string("Write failed on COM1: Resource temporarily unavailable"));
    QVERIFY(link.port->Open());

    link.device->setRefuseWrites(false);
    link.port->PutBlock("Y", 1);
    QCOMPARE(link.device->writes(), (Events{"Y"}));
}

void ComPortTest::triggerCallsOpenClosedLink() {
    Link link;
    const std::uint16_t handle = link.port->AddStatusTrigger(ComPort::kStatusTrigger);
    QCOMPARE(handle, std::uint16_t{1});
    QVERIFY(link.port->Open());

    link.port->SetOpen(false);
    link.port->SetStatusTrigger(handle, kWatchedLines, true);
    QVERIFY(link.port->Open());
}

// A port that will not open costs no trigger: it is added all the same, arming it raises the open
// error, and it watches from the first open that succeeds, with the lines of that open.
void ComPortTest::triggerOutlivesAPortThatWillNotOpen() {
    Link link;
    link.device->setOpenFailure("COM1", OpenError::NotFound);

    std::uint16_t handle = 0;
    QCOMPARE(ErrorOf([&] { handle = link.port->AddStatusTrigger(ComPort::kStatusTrigger); }),
             std::string());
    QCOMPARE(handle, std::uint16_t{1});
    QCOMPARE(ErrorOf([&] { link.port->SetStatusTrigger(handle, kWatchedLines, true); }),
             std::string("ie_BadId - Specified comport doesn't exist\nNo such device: COM1"));
    QVERIFY(!link.port->Open());

    link.device->clearOpenFailure("COM1");
    link.device->setModemStatus(kCtsDropped);
    link.port->PutBlock("X", 1);
    DeliverPending();
    QVERIFY(link.reports.empty());  // the reference is this open's

    link.device->setModemStatus(kAtRest);
    DeliverPending();
    QCOMPARE(link.reports, (std::vector<std::uint16_t>{handle}));
}

// Arming while the port will not open replaces the reference of an earlier arming: the open that
// finally succeeds takes it afresh, so lines that moved meanwhile do not report.
void ComPortTest::armingOnAPortThatWillNotOpenTakesTheReferenceAtTheOpen() {
    Link link;
    link.device->setModemStatus(kAtRest);
    const std::uint16_t handle = link.armTrigger();
    link.port->SetOpen(false);
    link.device->setOpenFailure("COM1", OpenError::Busy);

    QCOMPARE(ErrorOf([&] { link.port->SetStatusTrigger(handle, kWatchedLines, true); }),
             std::string("ie_Open - device already open"));
    link.device->clearOpenFailure("COM1");
    link.device->setModemStatus(kCtsDropped);
    link.port->SetOpen(true);
    DeliverPending();
    QVERIFY(link.reports.empty());

    // Disarming is kept the same way: nothing reports after the open.
    link.port->SetOpen(false);
    link.device->setOpenFailure("COM1", OpenError::Busy);
    QVERIFY(!ErrorOf([&] { link.port->SetStatusTrigger(handle, kWatchedLines, false); }).empty());
    link.device->clearOpenFailure("COM1");
    link.port->SetOpen(true);
    link.device->setModemStatus(kAtRest);
    DeliverPending();
    QVERIFY(link.reports.empty());
}

void ComPortTest::armingWithoutOpenWaitsForTheNextOpen() {
    Link link;
    link.device->setModemStatus(kAtRest);
    const std::uint16_t handle = link.armTrigger();
    link.port->SetOpen(false);
    link.device->clearRecords();
    link.device->setModemStatus(kCtsDropped);

    link.port->SetStatusTriggerWithoutOpen(handle, kWatchedLines, true);
    QVERIFY(!link.port->Open());
    QVERIFY(link.device->openAttempts().empty());

    // The open takes the reference from the lines it finds; the next change reports.
    link.port->SetOpen(true);
    DeliverPending();
    QVERIFY(link.reports.empty());
    link.device->setModemStatus(kAtRest);
    DeliverPending();
    QCOMPARE(link.reports, std::vector<std::uint16_t>{handle});
}

// A port number whose device cannot be told (its entry cannot be looked at) fails every open
// with the namer's words, and nothing is opened in its place.
void ComPortTest::numberThatNamesNoCertainDeviceOpensNothing() {
    auto owned = std::make_unique<FakeSerialDevice>();
    FakeSerialDevice* device = owned.get();
    const std::string why = "Cannot tell whether the port entry /x/com3 exists: Permission denied";
    ComPort port(std::move(owned), [&](std::uint16_t n) -> std::string {
        if (n == 3) throw core::Exception(why);
        return PathOf(n);
    });
    port.SetComNumber(3);
    // Adding the trigger keeps its handle; arming and writing say why.
    const std::uint16_t handle = port.AddStatusTrigger(ComPort::kStatusTrigger);
    QCOMPARE(ErrorOf([&] { port.SetStatusTrigger(handle, kWatchedLines, true); }), why);
    QCOMPARE(ErrorOf([&] { port.PutBlock("X", 1); }), why);
    QCOMPARE(ErrorOf([&] { port.SetOpen(true); }), why);
    QVERIFY(!port.Open());
    QVERIFY(device->openAttempts().empty());
    QVERIFY(device->writes().empty());
}

// What a number names is asked when the port is chosen, and kept through closes, losses and
// reopens: a name that changes meanwhile (a port entry gone) never moves the link elsewhere.
void ComPortTest::deviceIsDecidedWhenThePortIsChosen() {
    auto owned = std::make_unique<FakeSerialDevice>();
    FakeSerialDevice* device = owned.get();
    std::map<std::uint16_t, std::string> names{{1, "entry1"}, {2, "entry2"}};
    ComPort port(std::move(owned), [&](std::uint16_t n) { return names.at(n); });

    port.PutBlock("A", 1);  // the first open chooses port 1
    names[1] = "builtin1";  // what the resolver gives once the entry is gone
    port.SetOpen(false);
    port.PutBlock("B", 1);
    device->loseDevice(true);
    DeliverPending();
    device->setOpenFailure("entry1", OpenError::NotFound);
    QVERIFY(!ErrorOf([&] { port.PutBlock("C", 1); }).empty());  // the one "gone" error
    device->clearOpenFailure("entry1");
    port.PutBlock("D", 1);
    QCOMPARE(device->openAttempts(), (Events{"entry1", "entry1", "entry1", "entry1"}));

    port.SetOpen(false);
    device->clearRecords();
    port.SetComNumber(2);  // chosen on a closed link: decided now, opened later
    names[2] = "later2";
    port.SetComNumber(2);  // the same number again: the device stays as decided
    port.PutBlock("E", 1);
    port.SetComNumber(1);  // another number: decided now
    QCOMPARE(device->openAttempts(), (Events{"entry2", "builtin1"}));
    QCOMPARE(port.DevicePath(), std::string("builtin1"));
}

QTEST_GUILESS_MAIN(ComPortTest)
#include "tst_com_port.moc"
