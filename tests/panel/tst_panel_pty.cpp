// The whole panel on the real serial port, against pseudo-terminals standing in for the
// receiver's port: real bytes, the real 100 ms pauses, and the port the user chose.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <chrono>
#include <thread>

#include "PanelFixture.h"
#include "core/Sleep.h"
#include "memories/Memory.h"
#include "tools/Pty.h"
#include "tools/TestHelpers.h"

using panel_testing::PanelFixture;
using testing::Pty;

class PanelPtyTest : public QObject {
    Q_OBJECT
private slots:
    // Initialize on a pty: twelve commands, each whole, each a pause after the one before.
    // Checked at the panel's own pauses, each still taken for real: what the receiver has got
    // by then. A reader's clock would also measure how late the machine lets it read.
    void initializeOnTheWire() {
        Pty receiver;
        QVERIFY(receiver.ok());
        PanelFixture panel(PanelFixture::EmptyStore, PanelFixture::RealLink);
        PanelFixture::PointPortAt(1, receiver.slavePath());
        panel.Start();
        QVERIFY(panel.boxes.empty());
        receiver.receive(20);  // the first run's LSB command

        QStringList beforeEachPause;
        std::vector<unsigned> pauses;
        {
            // Only the system is waited on: a command still queued inside the port, not handed
            // to the driver before its pause, never comes.
            const core::ScopedSleepOverride watch([&](unsigned ms) {
                QByteArray got;
                while (!got.endsWith("\r\n")) {
                    const QByteArray more = receiver.receive(1);
                    if (more.isEmpty()) break;
                    got += more;
                }
                beforeEachPause << QString::fromLatin1(got);
                pauses.push_back(ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            });
            QTest::mouseClick(Quarnel->Button2, Qt::LeftButton);
        }
        QCOMPARE(beforeEachPause,
                 (QStringList{"H101\r\n", "G103\r\n", "G300\r\n", "J4100\r\n", "J5100\r\n",
                              "J5000\r\n", "J4380\r\n", "J4500\r\n", "J4600\r\n", "J4700\r\n",
                              "J4070\r\n", "ME0000120050000012500\r\n"}));
        QCOMPARE(pauses, std::vector<unsigned>(12, 100));
        QCOMPARE(receiver.receive(1, 200), QByteArray());  // nothing after the last pause
    }

    // A memory recalled on a pty: one frequency command carrying the row's frequency, mode and
    // filter, whole on the wire before its pause.
    void memoryRecallOnTheWire() {
        Pty receiver;
        QVERIFY(receiver.ok());
        PanelFixture panel(PanelFixture::EmptyStore, PanelFixture::RealLink);
        PanelFixture::PointPortAt(1, receiver.slavePath());
        memories::Memory memory;
        memory.location = 9;
        memory.hz = 9410000;
        memory.mode = 2;    // AM
        memory.filter = 1;  // 6 KHz
        const QString folder = PanelFixture::ConfigFolder() + "/Kavro Programs/Quarnel";
        QDir().mkpath(folder);
        QFile file(folder + "/memories.csv");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(memories::WriteListFile({memory})));
        file.close();
        panel.Start();
        receiver.receive(20);  // the first run's LSB command

        QByteArray beforePause;
        std::vector<unsigned> pauses;
        {
            const core::ScopedSleepOverride watch([&](unsigned ms) {
                beforePause += receiver.receive(20);
                pauses.push_back(ms);
            });
            QVERIFY(Quarnel->MemoryList().Recall(9));
        }
        QCOMPARE(beforePause, QByteArray("K00009410000020100\r\n"));
        QCOMPARE(pauses, std::vector<unsigned>{100});
        QVERIFY(file.remove());
    }

    // The receiver's side hung up under the open link (an adapter pulled out): nothing spins
    // meanwhile, the next command gives one box and closes the link, and once the device is
    // back the command after that opens it afresh.
    void deviceGoneAndBack() {
        auto receiver = std::make_unique<Pty>();
        PanelFixture panel(PanelFixture::EmptyStore, PanelFixture::RealLink);
        // The port reaches the pty through a device name of the test's own, which goes when the
        // adapter is pulled out and comes back with it. The pty's own name would not stay gone:
        // once freed, the system hands it to the next pty opened anywhere on the machine.
        const QString deviceName = PanelFixture::ConfigFolder() + "/receiver";
        const auto plugIn = [&] {
            QFile::remove(deviceName);
            QVERIFY(QFile::link(QString::fromStdString(receiver->slavePath()), deviceName));
        };
        plugIn();
        PanelFixture::PointPortAt(1, deviceName.toStdString());
        panel.Start();
        QVERIFY(Quarnel->ApdComPort1->Open());
        receiver->hangUp();
        QVERIFY(QFile::remove(deviceName));

        const auto cpuMs = [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
        };
        const double before = cpuMs();
        QTest::qWait(1000);  // the event loop runs, as it would while the user looks on
        QVERIFY2(cpuMs() - before < 50, qPrintable(QString::number(cpuMs() - before)));

        panel.boxes.clear();
        QTest::mouseClick(Quarnel->Button5, Qt::LeftButton);
        QTest::mouseClick(Quarnel->Button5, Qt::LeftButton);  // the device is still gone
        QCOMPARE(panel.boxes.size(), std::size_t{2});
        QVERIFY2(panel.boxes[0].text.contains("gone"), qPrintable(panel.boxes[0].text));
        QVERIFY(!Quarnel->ApdComPort1->Open());

        receiver = std::make_unique<Pty>();  // plugged in again
        plugIn();
        panel.boxes.clear();
        QTest::mouseClick(Quarnel->Button5, Qt::LeftButton);
        QVERIFY(panel.boxes.empty());
        QCOMPARE(receiver->receive(6), QByteArray("H100\r\n"));
    }

    // A stored port 3 is used from the very start: not one byte goes to port 1.
    void storedPortFromTheStart() {
        Pty port1;
        Pty port3;
        QVERIFY(port1.ok() && port3.ok());
        PanelFixture panel(PanelFixture::EmptyStore, PanelFixture::RealLink);
        PanelFixture::PointPortAt(1, port1.slavePath());
        PanelFixture::PointPortAt(3, port3.slavePath());
        PanelFixture::Store(settings::kComPort, "2");
        PanelFixture::Store(settings::kMode, "0");
        PanelFixture::Store(settings::kAgc, "1");
        panel.Start();
        QVERIFY(panel.boxes.empty());
        QTest::mouseClick(Quarnel->Button5, Qt::LeftButton);
        QCOMPARE(port3.receive(33), QByteArray("K00145312000000000\r\nJ4501\r\nH100\r\n"));
        panel.CloseMain();
        QCOMPARE(port1.receive(1), QByteArray());
    }
};

QTEST_MAIN(PanelPtyTest)
#include "tst_panel_pty.moc"
