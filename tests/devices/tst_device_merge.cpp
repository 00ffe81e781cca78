// The list of serial devices as a person reads it: what the system reports, merged into one row
// per device and named, without touching a device.
#include <QTest>
#include <string>
#include <vector>

#include "devices/AdapterFinder.h"
#include "devices/DeviceAdvice.h"
#include "devices/DeviceMerge.h"

using devices::Device;
using devices::Observation;
using devices::PortEntry;
using devices::SystemPort;

namespace {

// One adapter under two names. The by-id name carries maker, product and serial number; the
// by-path name carries the USB socket, here 1.2, taken from "usb-0:1.2:1.0".
const std::string kFtdiById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
const std::string kFtdiByPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0";
// The socket part is spelled "usbv2-0:3:1.0" here, and the label must still come out as socket 3.
const std::string kCh340ByPath = "/dev/serial/by-path/pci-0000:00:14.0-usbv2-0:3:1.0-port0";

// The system's own report of that adapter: path, maker, product, serial number, then the USB
// vendor and product ids.
SystemPort Ftdi() {
    return {"/dev/ttyUSB0", "FTDI", "FT232R USB UART", "A1B2C3", 0x0403, 0x6001};
}

// No texts and no USB ids, which is what the label "Built-in serial port" is expected for.
SystemPort BuiltIn(int n) {
    return {"/dev/ttyS" + std::to_string(n), "", "", "", std::nullopt, std::nullopt};
}

// A port's entry: its path, what it points to, and the device it ends at. An empty device means
// that the target is not there now, which makes the merged row an absent one.
PortEntry Entry(std::uint16_t port, const std::string& target, const std::string& device) {
    return {port,
            {"/home/u/.config/Kavro Programs/Quarnel/ports/com" + std::to_string(port), target,
             device}};
}

// One row as the list shows it.
struct Row {
    std::string label;
    std::string stableName;
    // The ports whose entries lead to this device, in rising order; empty when there are none.
    std::vector<std::uint16_t> ports;
    // Lets two whole lists be compared with ==, which checks the order of the rows as well as
    // their content.
    bool operator==(const Row&) const = default;
};

// Runs the merge and keeps what a person sees of each device. The order is left as MergeDevices
// gives it, since the cases check the sorting too.
std::vector<Row> Rows(const Observation& seen) {
    std::vector<Row> rows;
    for (const Device& device : devices::MergeDevices(seen))
        rows.push_back({devices::DeviceLabel(device), device.stableName, device.ports});
    return rows;
}

// Writes rows as text for a failure message, one per line, such as "Built-in serial port (ttyS0) |
// /dev/ttyS0 | 1,3".
QString Shown(const std::vector<Row>& rows) {
    QStringList lines;
    for (const Row& row : rows) {
        QStringList ports;
        for (const auto port : row.ports) ports << QString::number(port);
        lines << QString::fromStdString(row.label + " | " + row.stableName) + " | " +
                     ports.join(',');
    }
    return lines.join('\n');
}

struct Case {
    const char* name;
    // Written in the order: ports the system reports, by-id links, by-path links, port entries.
    Observation seen;
    std::vector<Row> rows;
};

}  // namespace

class DeviceMergeTest : public QObject {
    Q_OBJECT

private slots:
    void merging();
    void chipsThatBrlttyTakes();
    void modemManagerAdvice();
    void finderTakesTheDeviceThatCame();
    void quickVanish();
};

// The reports are joined by the device they end at. A port, a by-id link and a by-path link that
// all lead to /dev/ttyUSB0 make one row, and entries 3 and 1 that lead there add the ports {1, 3}
// to it. The row is kept by its by-id name if it has one, else by its by-path name, else by the
// device path.
void DeviceMergeTest::merging() {
    // The full label, for the cases where the serial number and the socket are both known. With no
    // by-path link the socket drops out of it, as in the case of USB devices before built-in ones.
    const std::string ftdiLabel = "FTDI FT232R USB UART (serial A1B2C3, USB socket 1.2, ttyUSB0)";
    const std::vector<Case> cases{
        {"an adapter by its port, by-id and by-path names: one device, kept by its by-id name",
         {{Ftdi()},
          {{kFtdiById, "/dev/ttyUSB0", "/dev/ttyUSB0"}},
          {{kFtdiByPath, "/dev/ttyUSB0", "/dev/ttyUSB0"}},
          {}},
         {{ftdiLabel, kFtdiById, {}}}},
        {"no serial number, so no by-id name: kept by its socket",
         {{{"/dev/ttyUSB1", "", "USB2.0-Serial", "", 0x1a86, 0x7523}},
          {},
          {{kCh340ByPath, "/dev/ttyUSB1", "/dev/ttyUSB1"}},
          {}},
         {{"USB2.0-Serial (USB socket 3, ttyUSB1)", kCh340ByPath, {}}}},
        // Names only: the merge reads what it is given and opens no device.
        {"the built-in ports, counted as a person counts",
         {{BuiltIn(10), BuiltIn(2), BuiltIn(0)}, {}, {}, {}},
         {{"Built-in serial port (ttyS0)", "/dev/ttyS0", {}},
          {"Built-in serial port (ttyS2)", "/dev/ttyS2", {}},
          {"Built-in serial port (ttyS10)", "/dev/ttyS10", {}}}},
        {"USB devices before the built-in ones",
         {{BuiltIn(0), Ftdi()}, {{kFtdiById, "/dev/ttyUSB0", "/dev/ttyUSB0"}}, {}, {}},
         {{"FTDI FT232R USB UART (serial A1B2C3, ttyUSB0)", kFtdiById, {}},
          {"Built-in serial port (ttyS0)", "/dev/ttyS0", {}}}},
        {"entries by the stable name and by the kernel name: one device behind two ports",
         {{Ftdi()},
          {{kFtdiById, "/dev/ttyUSB0", "/dev/ttyUSB0"}},
          {{kFtdiByPath, "/dev/ttyUSB0", "/dev/ttyUSB0"}},
          {Entry(3, kFtdiById, "/dev/ttyUSB0"), Entry(1, "/dev/ttyUSB0", "/dev/ttyUSB0")}},
         {{ftdiLabel, kFtdiById, {1, 3}}}},
        {"the chosen adapter unplugged: it stays, absent, by what its by-id name tells",
         {{BuiltIn(0)}, {}, {}, {Entry(3, kFtdiById, "")}},
         {{"FTDI FT232R USB UART A1B2C3 (absent)", kFtdiById, {3}},
          {"Built-in serial port (ttyS0)", "/dev/ttyS0", {}}}},
        {"two ports on one unplugged adapter: one absent device",
         {{}, {}, {}, {Entry(2, kFtdiById, ""), Entry(5, kFtdiById, "")}},
         {{"FTDI FT232R USB UART A1B2C3 (absent)", kFtdiById, {2, 5}}}},
        {"unplugged, kept by its socket",
         {{}, {}, {}, {Entry(4, kFtdiByPath, "")}},
         {{"USB serial device (USB socket 1.2, absent)", kFtdiByPath, {4}}}},
        {"a hand-made entry to a pseudo-terminal, and one to a device gone",
         {{}, {}, {}, {Entry(1, "/dev/pts/3", "/dev/pts/3"), Entry(2, "/dev/ttyUSB7", "")}},
         {{"pts/3", "/dev/pts/3", {1}}, {"ttyUSB7 (absent)", "/dev/ttyUSB7", {2}}}},
        {"an entry that is the device node itself",
         {{}, {}, {}, {{6, {"/srv/radio", "", "/srv/radio"}}}},
         {{"/srv/radio", "/srv/radio", {6}}}},
        {"a device that only its by-id name describes (a pseudo-terminal in a test)",
         {{}, {{kFtdiById, "/dev/pts/4", "/dev/pts/4"}}, {}, {}},
         {{"FTDI FT232R USB UART A1B2C3 (pts/4)", kFtdiById, {}}}},
        {"Windows: the COM ports by the system's names",
         {{{"COM10", "", "USB Serial Port", "", std::nullopt, std::nullopt},
           {"COM1", "", "Communications Port", "", std::nullopt, std::nullopt},
           {"COM3", "", "USB Serial Port", "", std::nullopt, std::nullopt}},
          {},
          {},
          {}},
         {{"Communications Port (COM1)", "COM1", {}},
          {"USB Serial Port (COM3)", "COM3", {}},
          {"USB Serial Port (COM10)", "COM10", {}}}},
    };
    for (const Case& test : cases) {
        const std::vector<Row> rows = Rows(test.seen);
        // The first case that differs ends the test, so the message names the case and shows both
        // lists in full.
        QVERIFY2(rows == test.rows, qPrintable(QString(test.name) + ":\n" + Shown(rows) +
                                               "\nexpected:\n" + Shown(test.rows)));
    }
}

// The chip is told from the USB ids or, with no ids set, from the by-id name; an empty string
// means that it is none of the chips looked for.
void DeviceMergeTest::chipsThatBrlttyTakes() {
    Device byIds;
    byIds.vendorId = 0x10c4;
    byIds.productId = 0xea60;
    QCOMPARE(devices::BrailleLookalikeChip(byIds), std::string("CP210x"));
    // One off in the product id is already another chip: the vendor alone does not decide.
    byIds.productId = 0xea61;
    QCOMPARE(devices::BrailleLookalikeChip(byIds), std::string());
    // Unplugged, the ids are unknown: udev's by-id name tells the chip.
    Device byName;
    // This name has the vendor id 1a86 where others have a maker's name, and that has to be enough
    // to tell the chip.
    byName.byId = "/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0";
    QCOMPARE(devices::BrailleLookalikeChip(byName), std::string("CH340"));
    byName.byId = kFtdiById;
    QCOMPARE(devices::BrailleLookalikeChip(byName), std::string("FT232R"));
    byName.byId = "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial-if00-port0";
    QCOMPARE(devices::BrailleLookalikeChip(byName), std::string());
}

void DeviceMergeTest::modemManagerAdvice() {
    Device modem;
    modem.kernelPath = "/dev/ttyACM0";
    // The rule matches on ID_SERIAL, which is this name without its "usb-" in front and its
    // "-if00" behind: Arduino_Uno_7523.
    modem.byId = "/dev/serial/by-id/usb-Arduino_Uno_7523-if00";
    modem.product = "Uno";
    modem.maker = "Arduino";
    modem.present = true;
    QVERIFY(devices::ModemManagerMayProbe(modem));
    // Compared whole, quotes and line breaks included, because the user copies the rule from this
    // text into a file.
    QCOMPARE(
        devices::ModemManagerAdvice(modem),
        std::string("ModemManager, running here, may send AT commands to Arduino Uno "
                    "(ttyACM0) when it appears.\nTo mark it as ignored, put this line in "
                    "/etc/udev/rules.d/99-quarnel.rules: ENV{ID_SERIAL}==\"Arduino_Uno_7523\", "
                    "ENV{ID_MM_DEVICE_IGNORE}=\"1\"\nthen run sudo udevadm control --reload "
                    "and plug it in again"));
    // Without a by-id name, its USB ids name it.
    modem.byId.clear();
    modem.vendorId = 0x2341;
    // Has to be written as "0043": udev compares these attributes as text, so "43" would match
    // nothing.
    modem.productId = 0x43;
    QVERIFY(devices::ModemManagerAdvice(modem).find(
                "ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0043\"") != std::string::npos);
    // A name with characters udev never leaves in one cannot add to the rule the user writes.
    modem.byId = "/dev/serial/by-id/usb-Evil\", RUN+=\"/bin/sh-if00";
    QVERIFY(devices::ModemManagerAdvice(modem).find("RUN") == std::string::npos);
    // Only a ttyUSB path is set here, in contrast to the ttyACM device above.
    Device adapter;
    adapter.kernelPath = "/dev/ttyUSB0";
    QVERIFY(!devices::ModemManagerMayProbe(adapter));
}

// The finder starts from the list it is built with and is then given a new list at each look. It
// answers with the stable name of a device that came, or with nothing.
void DeviceMergeTest::finderTakesTheDeviceThatCame() {
    // Builds a list of present devices from bare names. The names come by value so that they can
    // be moved into the devices.
    const auto present = [](std::vector<std::string> names) {
        std::vector<Device> list;
        for (std::string& name : names) {
            // The reference holds only until the list grows again, so it is used within this round
            // alone.
            Device& device = list.emplace_back();
            device.stableName = std::move(name);
            device.present = true;
        }
        return list;
    };
    devices::AdapterFinder finder(present({"A", "B"}));
    // Nothing has changed since the start, so there is no answer yet.
    QCOMPARE(finder.Update(present({"A", "B"})), std::nullopt);
    // B unplugged, then plugged in again: B is the one.
    QCOMPARE(finder.Update(present({"A"})), std::nullopt);
    // B was in the starting list as well, so this works only because the look before, with A
    // alone, recorded that B had gone.
    QCOMPARE(finder.Update(present({"A", "B"})), std::optional<std::string>("B"));
    // One that was not there at the start comes.
    devices::AdapterFinder fresh(present({"A"}));
    QCOMPARE(fresh.Update(present({"A", "C"})), std::optional<std::string>("C"));
}

// Times are in milliseconds. A device that came at 1000 and is gone at 2500 lasted 1500 ms and is
// reported; one that came at 3000 and is gone at 9000 lasted 6000 ms and is not.
void DeviceMergeTest::quickVanish() {
    Device device;
    device.stableName = "/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0";
    device.present = true;
    devices::QuickVanishWatch watch;
    // The first look finds nothing, which is what lets the device at 1000 count as one that has
    // just come.
    QVERIFY(watch.Update({}, 0).empty());
    QVERIFY(watch.Update({device}, 1000).empty());
    // Gone 1.5 s after it came: taken.
    const std::vector<Device> gone = watch.Update({}, 2500);
    QCOMPARE(gone.size(), std::size_t{1});
    QCOMPARE(gone.front().stableName, device.stableName);
    // Gone after a while of use: unplugged by the user.
    QVERIFY(watch.Update({device}, 3000).empty());
    QVERIFY(watch.Update({}, 9000).empty());
    // Present at the first look: not known to have just come.
    devices::QuickVanishWatch later;
    QVERIFY(later.Update({device}, 100000).empty());
    // Gone only 100 ms after the first look, yet not reported, since when it came is unknown.
    QVERIFY(later.Update({}, 100100).empty());
}

QTEST_GUILESS_MAIN(DeviceMergeTest)
#include "tst_device_merge.moc"
