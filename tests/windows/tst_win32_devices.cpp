// The list of serial devices on Windows, under Wine: the COM ports the system has, by the names
// it gives them. COM1 is a pseudo-terminal (tests/windows/with-pty-port); the session's other
// COM numbers lead nowhere.
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "devices/DeviceMerge.h"
#include "devices/DeviceScan.h"

class Win32DevicesTest : public QObject {
    Q_OBJECT

private slots:
    void comPortsByTheirNames() {
        const std::vector<devices::Device> list = devices::MergeDevices(devices::ObserveDevices());
        QStringList labels;
        for (const devices::Device& device : list)
            labels << QString::fromStdString(devices::DeviceLabel(device));
        qInfo().noquote() << "The COM list:" << labels.join(QStringLiteral("; "));
        const auto com1 = std::find_if(list.begin(), list.end(), [](const devices::Device& d) {
            return d.stableName == "COM1";
        });
        QVERIFY2(com1 != list.end(), qPrintable(labels.join("; ")));
        QVERIFY(com1->present);
        // The system's name, then the number, as "USB Serial Port (COM3)"; Wine gives its ports
        // no name of their own.
        QCOMPARE(devices::DeviceLabel(*com1), std::string("Serial port (COM1)"));
        // Every row is a COM port, each once.
        for (const devices::Device& device : list) {
            QVERIFY2(device.stableName.starts_with("COM"), device.stableName.c_str());
            QCOMPARE(std::count_if(list.begin(), list.end(),
                                   [&](const devices::Device& other) {
                                       return other.stableName == device.stableName;
                                   }),
                     1);
        }
    }
};

QTEST_GUILESS_MAIN(Win32DevicesTest)
#include "tst_win32_devices.moc"
