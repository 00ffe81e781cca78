// Click tuning through the whole panel: line changes on the in-memory device's CTS, DSR, DCD and
// ring indicator, the handler's pause, steps and frequency commands, the re-arming on every path,
// a trigger carried to another port, and reports that arrive while a box is open.
#include <QTest>

#include "PanelFixture.h"
#include "tools/LineLevels.h"
#include "tools/TestHelpers.h"

using panel_testing::PanelFixture;
using panel_testing::State;
using testing::DeliverPending;
using testing::kAtRest;
using testing::kCtsDropped;
using testing::kDcdDropped;
using Fields = std::vector<std::string>;

Q_DECLARE_METATYPE(Fields)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

const std::string kUp = "0145300010";  // 145.300 MHz one 10 Hz step up
const std::string kBack = "0145300000";

// The frequency field of every command sent.
Fields SentFields(const PanelFixture& panel) {
    Fields fields;
    for (const std::string& command : panel.Writes()) fields.push_back(command.substr(2, 10));
    return fields;
}

// The panel on port 1, tuned to 145.300 MHz with a 10 Hz step and click tuning as given, its
// lines at `lines` from the start; then the records cleared, so what follows is the test's.
struct ClickTuningPanel : PanelFixture {
    explicit ClickTuningPanel(std::uint8_t lines = kAtRest, bool clickTune = true) {
        Store(settings::kFrequency, "145.300");
        Store(settings::kFreqStep, "2");  // 10 Hz
        Store(settings::kClickTune, clickTune ? settings::kClickTuneOn : settings::kClickTuneOff);
        device->setModemStatus(lines);
        Start();
        DeliverPending();
        ClearRecords();
    }

    void setLines(std::uint8_t lines) {
        device->setModemStatus(lines);
        DeliverPending();
    }

    Fields sentFields() const { return SentFields(*this); }

    // With click tuning on, every handler run pauses once before anything else, and every
    // command it sends pauses once more.
    int handlerRuns() const { return static_cast<int>(pauses.size() - Writes().size()); }

    void saveSetup() { QTest::mouseClick(Quarnel2->Button1, Qt::LeftButton); }
};

}  // namespace

class ClickTuningTest : public QObject {
    Q_OBJECT
private slots:
    void lineChanges_data() {
        QTest::addColumn<int>("atRest");
        QTest::addColumn<std::vector<int>>("changes");
        QTest::addColumn<Fields>("sent");
        QTest::addColumn<int>("runs");

        QTest::newRow("CTS dropped and held, then raised: one step up")
            << int(kAtRest) << std::vector<int>{kCtsDropped, kCtsDropped, kCtsDropped, kAtRest}
            << Fields{kUp} << 2;
        QTest::newRow("CTS held dropped: no repetition")
            << int(kAtRest) << std::vector<int>{kCtsDropped, kCtsDropped} << Fields{kUp} << 1;
        QTest::newRow("DCD dropped: one step down")
            << int(kAtRest) << std::vector<int>{kDcdDropped} << Fields{"0145299990"} << 1;
        QTest::newRow("CTS and DCD together: up, then down")
            << int(kAtRest) << std::vector<int>{0x20} << Fields{kUp, kBack} << 1;
        // The second DSR-low reading reports nothing: DSR's new level became the reference.
        QTest::newRow("DSR alone: no step, new reference")
            << int(kAtRest) << std::vector<int>{0x90, 0x90, kAtRest} << Fields{} << 2;
        QTest::newRow("ring indicator: nothing at all")
            << int(kAtRest) << std::vector<int>{0xF0, kAtRest} << Fields{} << 0;
        QTest::newRow("CTS and DCD unconnected: up and down per DSR change")
            << 0x00 << std::vector<int>{0x20, 0x00} << Fields{kUp, kBack, kUp, kBack} << 2;
    }
    void lineChanges() {
        QFETCH(int, atRest);
        QFETCH(std::vector<int>, changes);
        QFETCH(Fields, sent);
        QFETCH(int, runs);
        ClickTuningPanel panel(static_cast<std::uint8_t>(atRest));

        for (const int lines : changes) panel.setLines(static_cast<std::uint8_t>(lines));

        QCOMPARE(panel.sentFields(), sent);
        QCOMPARE(panel.handlerRuns(), runs);
        QVERIFY(panel.boxes.empty());
        // Each run pauses first, before it reads a line or sends.
        if (runs > 0) QCOMPARE(panel.writesBeforePause.front(), std::size_t{0});
    }

    // Click tuning with a step of 1 Hz moves by exactly 1 Hz each way, not by a rounded step.
    void oneHzStep() {
        ClickTuningPanel panel;
        State().FreqStep = 1;
        panel.setLines(kCtsDropped);
        panel.setLines(kAtRest);
        panel.setLines(kDcdDropped);
        QCOMPARE(panel.sentFields(), (Fields{"0145300001", kBack}));
        QCOMPARE(Quarnel->Edit1->Text(), QString("145.300000"));
    }

    // The handler reads the lines only after its pause: a drop that is over by then gives no step,
    // and the trigger is armed again with CTS asserted.
    void dropAndRiseWithinThePause() {
        ClickTuningPanel panel;
        {
            core::ScopedSleepOverride pause(
                [&](unsigned) { panel.device->setModemStatus(kAtRest); });
            panel.setLines(kCtsDropped);
        }
        QVERIFY(panel.Writes().empty());

        panel.setLines(kCtsDropped);
        QCOMPARE(panel.sentFields(), Fields{kUp});
    }

    // Off, a report only re-arms: switching click tuning on in the setup window works at once.
    void offThenSwitchedOnInSetup() {
        ClickTuningPanel panel(kAtRest, false);
        panel.setLines(kCtsDropped);
        panel.setLines(kAtRest);
        QVERIFY(panel.Writes().empty());
        QVERIFY(panel.pauses.empty());

        Quarnel->Setup1->Click();
        Quarnel2->RadioGroup1->SetItemIndex(1);
        panel.saveSetup();
        QVERIFY(State().ClickTune);
        panel.ClearRecords();

        panel.setLines(kCtsDropped);
        QCOMPARE(panel.sentFields(), Fields{kUp});
    }

    // A failed step shows its error once, however the lines move while the box is open; mending
    // the entry box brings click tuning back.
    void errorShownOnceThenMended() {
        ClickTuningPanel panel;
        Quarnel->Edit1->SetText("");
        panel.onBox = [&] {
            panel.setLines(kAtRest);
            panel.setLines(kCtsDropped);
        };

        panel.setLines(kCtsDropped);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.boxes[0].type, platform::TMsgDlgType::mtError);
        QVERIFY(panel.Writes().empty());

        panel.onBox = {};
        Quarnel->Edit1->SetText("145.300");
        panel.setLines(kAtRest);
        panel.setLines(kCtsDropped);
        QCOMPARE(panel.sentFields(), Fields{kUp});
        QCOMPARE(panel.boxes.size(), std::size_t{1});
    }

    // The device vanishing under a step (unplugged): one box, and the link stays closed, the
    // trigger armed, until a later command opens it; from there click tuning works again.
    void deviceGoneInsideTheHandler() {
        ClickTuningPanel panel;
        const std::string port1 = PanelFixture::PortPath(1);
        panel.device->loseOnNextWrite();
        panel.device->setOpenFailure(port1, serial::OpenError::NotFound);

        panel.setLines(kCtsDropped);
        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QVERIFY(panel.boxes[0].text.contains("is gone"));
        QVERIFY(!Quarnel->ApdComPort1->Open());
        QVERIFY(panel.device->openAttempts().empty());

        panel.device->clearOpenFailure(port1);
        panel.ClearRecords();
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);  // Set opens the link
        QVERIFY(Quarnel->ApdComPort1->Open());
        panel.setLines(kAtRest);
        panel.setLines(kCtsDropped);
        QCOMPARE(panel.sentFields(), (Fields{kUp, "0145300020"}));
        QVERIFY(panel.boxes.empty());
    }

    // Another box (here the About box) runs a loop of its own; a report is handled inside it.
    void reportHandledWhileAnotherBoxIsOpen() {
        ClickTuningPanel panel;
        panel.onBox = [&] { panel.setLines(kCtsDropped); };

        Quarnel->About1->Click();

        QCOMPARE(panel.boxes.size(), std::size_t{1});
        QCOMPARE(panel.sentFields(), Fields{kUp});
    }

    // Moved to a port whose lines differ from the reference taken on the old one, the trigger
    // reports once after the reopen, and the step goes to the new port.
    void referenceCarriedToAnotherPort() {
        ClickTuningPanel panel;
        const std::string port3 = PanelFixture::PortPath(3);
        panel.device->setModemStatus(port3, kCtsDropped);

        Quarnel->Setup1->Click();
        Quarnel2->ListBox3->SetItemIndex(2);
        panel.saveSetup();
        DeliverPending();
        DeliverPending();

        QCOMPARE(panel.device->openPath(), port3);
        QCOMPARE(panel.sentFields(), Fields{kUp});
        QCOMPARE(panel.device->events().back(), "write:" + panel.Writes().back());
        // One report only: the Save's own pause, then the handler's and the command's.
        QCOMPARE(panel.pauses.size(), std::size_t{3});
    }

    // A port 1 that will not open at the start costs no trigger: it watches from the first open
    // that succeeds, with the lines of that open as reference.
    void triggerWaitsForThePortToOpen() {
        PanelFixture panel;
        StoreStartupDefaults();
        panel.device->setOpenFailure(PanelFixture::PortPath(1), serial::OpenError::NotFound);
        panel.device->setModemStatus(kCtsDropped);
        panel.Start();
        QVERIFY(!panel.boxes.empty());
        QVERIFY(panel.boxes[0].text.startsWith("ie_BadId - Specified comport doesn't exist"));
        QVERIFY(State().StatusTriggerHandle != 0);

        panel.device->clearOpenFailure(PanelFixture::PortPath(1));
        panel.ClearRecords();
        QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);  // Set: the link opens
        DeliverPending();
        QCOMPARE(panel.Writes().size(), std::size_t{1});  // no report for lines found at the open

        panel.device->setModemStatus(kAtRest);
        DeliverPending();
        panel.device->setModemStatus(kCtsDropped);
        DeliverPending();
        QCOMPARE(SentFields(panel), (Fields{"0145300000", kUp}));
    }

private:
    static void StoreStartupDefaults() {
        PanelFixture::Store(settings::kFrequency, "145.300");
        PanelFixture::Store(settings::kFreqStep, "2");
        PanelFixture::Store(settings::kClickTune, settings::kClickTuneOn);
    }
};

QTEST_MAIN(ClickTuningTest)
#include "tst_click_tuning.moc"
