#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Sleep.h"
#include "model/ReceiverModel.h"
#include "serial/ComPort.h"
#include "serial/FakeSerialDevice.h"

using model::Change;
using model::ReceiverModel;

namespace {

std::string PathOf(std::uint16_t n) {
    return "COM" + std::to_string(n);
}

// A model on the in-memory device, its pauses and what it told recorded.
struct ModelOnFake {
    ModelOnFake() {
        auto owned = std::make_unique<serial::FakeSerialDevice>();
        device = owned.get();
        port = std::make_unique<serial::ComPort>(std::move(owned), PathOf);
        model = std::make_unique<ReceiverModel>(*port);
        model->Observe([this](Change change) { told.push_back(change); });
    }
    serial::FakeSerialDevice* device = nullptr;
    std::unique_ptr<serial::ComPort> port;
    std::unique_ptr<ReceiverModel> model;
    std::vector<Change> told;
    std::vector<unsigned> pauses;
    core::ScopedSleepOverride sleep{[this](unsigned ms) { pauses.push_back(ms); }};
};

}  // namespace

class ReceiverModelTest : public QObject {
    Q_OBJECT
private slots:
    // The start values: the panel's before anything is restored.
    void startValues() {
        ModelOnFake fake;
        const model::ReceiverState& state = fake.model->State();
        QVERIFY(!state.FrequencyHz);
        QCOMPARE(state.CurrentMode, receiver::Mode::Usb);
        QCOMPARE(state.CurrentFilter, receiver::Filter::Khz3);
        QVERIFY(!state.Agc && !state.Nb && !state.Att);
        QCOMPARE(state.Volume, 112);
        QCOMPARE(state.IFShift, 128);
        QCOMPARE(state.VolumeStep, 10);
        QCOMPARE(state.FreqStep, 10u);
        QVERIFY(!state.ClickTune);
        QCOMPARE(fake.model->ModeIndex(), 1);
        QCOMPARE(fake.model->FilterIndex(), 0);
    }

    // Mode, filter and frequency together are one command with one pause, whatever changes; the
    // frequency that went out is told with the mode and filter, also one sent before.
    void tuneToSendsOneCommand_data() {
        QTest::addColumn<int>("hz");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("command");
        QTest::newRow("mode and filter") << -1 << 2 << 1 << "K00145312000020100\r\n";
        QTest::newRow("mode only") << -1 << 4 << -1 << "K00145312000050000\r\n";
        QTest::newRow("all three") << 7100000 << 0 << 0 << "K00007100000000000\r\n";
    }
    void tuneToSendsOneCommand() {
        QFETCH(int, hz);
        QFETCH(int, mode);
        QFETCH(int, filter);
        QFETCH(QString, command);
        ModelOnFake fake;
        fake.model->State().FrequencyHz = 145312000;
        fake.model->TuneTo(hz < 0 ? std::nullopt : std::optional<std::int32_t>(hz),
                           receiver::ModeAt(mode).value(), receiver::FilterAt(filter));
        QCOMPARE(fake.device->writes(), std::vector<std::string>{command.toStdString()});
        QCOMPARE(fake.pauses, std::vector<unsigned>{100});
        QCOMPARE(fake.model->ModeIndex(), mode);
        std::sort(fake.told.begin(), fake.told.end());
        QCOMPARE(fake.told, (std::vector<Change>{Change::Frequency, Change::ModeAndFilter}));
    }

    // Nothing to send the mode with: refused before anything changes.
    void tuneToWithoutFrequency() {
        ModelOnFake fake;
        QVERIFY_THROWS_EXCEPTION(
            core::Exception,
            fake.model->TuneTo(std::nullopt, receiver::Mode::Am, receiver::Filter::Khz6));
        QVERIFY(fake.device->writes().empty());
        QCOMPARE(fake.model->ModeIndex(), 1);
        QCOMPARE(fake.model->ModeChanges(), std::uint64_t{0});
    }

    // A link that fails: the new mode stays (it goes out with the next command) and is told.
    void failedSendKeepsAndTells() {
        ModelOnFake fake;
        fake.model->State().FrequencyHz = 145312000;
        fake.model->Send("H100\r\n", 6);
        fake.device->loseOnNextWrite();
        QVERIFY_THROWS_EXCEPTION(
            serial::LinkError,
            fake.model->TuneTo(std::nullopt, receiver::Mode::Cw, receiver::Filter::Khz15));
        QCOMPARE(fake.model->ModeIndex(), 3);
        QCOMPARE(fake.model->State().FrequencyHz, std::optional<std::int32_t>(145312000));
        QCOMPARE(fake.told, std::vector<Change>{Change::ModeAndFilter});
    }

    // A switch sends only when it changes, as its group would.
    void switchesSendOnChange() {
        ModelOnFake fake;
        fake.model->SetSwitch(receiver::Switch::Nb, false);
        QVERIFY(fake.device->writes().empty());
        fake.model->SetSwitch(receiver::Switch::Nb, true);
        fake.model->SetSwitch(receiver::Switch::Att, true);
        QCOMPARE(fake.device->writes(), (std::vector<std::string>{"J4601\r\n", "J4701\r\n"}));
        QCOMPARE(fake.told, (std::vector<Change>{Change::Switches, Change::Switches}));
    }

    // Initialize leaves the levels and switches as its commands set them, told to the windows;
    // when the link is lost partway, only what went out before: here the IF shift and AGC.
    void initializeSetsWhatWentOut_data() {
        QTest::addColumn<int>("lostAt");  // the write that loses the link; 0 for none
        QTest::newRow("whole") << 0;
        QTest::newRow("lost at NB off") << 9;
    }
    void initializeSetsWhatWentOut() {
        QFETCH(int, lostAt);
        ModelOnFake fake;
        model::ReceiverState& state = fake.model->State();
        state.Agc = state.Nb = state.Att = true;
        state.IFShift = 200;
        state.Volume = 20;
        const core::ScopedSleepOverride loseLater([&](unsigned) {
            if (fake.device->writes().size() + 1 == static_cast<std::size_t>(lostAt))
                fake.device->loseOnNextWrite();
        });
        if (lostAt)
            QVERIFY_THROWS_EXCEPTION(serial::LinkError, fake.model->Initialize());
        else
            fake.model->Initialize();
        QCOMPARE(state.IFShift, 128);
        QVERIFY(!state.Agc);
        QCOMPARE(state.Nb, lostAt != 0);
        QCOMPARE(state.Att, lostAt != 0);
        QCOMPARE(state.Volume, lostAt ? 20 : 112);
        QCOMPARE(fake.told, (std::vector<Change>{Change::Switches, Change::Levels}));
    }

    // Save's values: the steps and click tuning in force, an open link cycled on the port.
    void applySetup() {
        ModelOnFake fake;
        fake.model->Send("H100\r\n", 6);
        fake.device->clearRecords();
        fake.pauses.clear();
        fake.model->ApplySetup({16, 50, 3, true, {}});
        QCOMPARE(fake.model->State().VolumeStep, 16);
        QCOMPARE(fake.model->State().FreqStep, 50u);
        QVERIFY(fake.model->State().ClickTune);
        QCOMPARE(fake.model->ComPortNumber(), std::uint16_t{3});
        QCOMPARE(fake.device->openPath(), std::string("COM3"));
        QCOMPARE(fake.pauses, std::vector<unsigned>{100});
    }
};

QTEST_GUILESS_MAIN(ReceiverModelTest)
#include "tst_receiver_model.moc"
