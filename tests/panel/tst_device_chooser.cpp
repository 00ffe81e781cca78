// The setup window's device chooser on a machine of the test's own: in a private mount namespace
// with a /dev of its own (tests/tools/with-private-dev), USB adapters are played by
// pseudo-terminals bound where the kernel would put their nodes, with udev's by-id and by-path
// links to them. The panel runs on the real serial port.
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "PanelFixture.h"
#include "devices/DeviceList.h"
#include "serial/PortNames.h"
#include "tools/Pty.h"
#include "tools/RunningProgram.h"
#include "tools/WithoutCapabilities.h"

using panel_testing::PanelFixture;
using testing::Pty;
using testing::RunningProgram;

namespace {

// The list follows the system within this.
constexpr int kFollowMs = 2000;

const std::string kById = "/dev/serial/by-id/";
const std::string kByPath = "/dev/serial/by-path/";

// A USB adapter: plugged in under a kernel name, it is a fresh pseudo-terminal bound at
// /dev/<kernel name>, with its by-id and by-path links pointing there as udev makes them.
class Adapter {
public:
    Adapter(std::string byIdName, std::string byPathName)
        : byId_(kById + std::move(byIdName)), byPath_(kByPath + std::move(byPathName)) {}
    ~Adapter() { Unplug(); }
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    bool Plug(const std::string& kernelName) {
        Unplug();
        pty_ = std::make_unique<Pty>();
        node_ = "/dev/" + kernelName;
        std::ofstream(node_).flush();
        if (!pty_->ok() ||
            ::mount(pty_->slavePath().c_str(), node_.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        std::filesystem::create_directories(kById);
        std::filesystem::create_directories(kByPath);
        std::filesystem::create_symlink("../../" + kernelName, byId_);
        std::filesystem::create_symlink("../../" + kernelName, byPath_);
        return true;
    }

    // Pulled out: the line hangs up, and the node and the links go.
    void Unplug() {
        if (!pty_) return;
        pty_->hangUp();
        std::error_code ignored;
        std::filesystem::remove(byId_, ignored);
        std::filesystem::remove(byPath_, ignored);
        ::umount2(node_.c_str(), MNT_DETACH);
        std::filesystem::remove(node_, ignored);
        pty_.reset();
    }

    Pty& Line() { return *pty_; }
    const std::string& ById() const { return byId_; }

private:
    std::string byId_;
    std::string byPath_;
    std::string node_;
    std::unique_ptr<Pty> pty_;
};

QListWidget* Devices() {
    return Quarnel2->Chooser->ListBox4;
}

// The row whose text starts with `label`; -1 when none does.
int RowOf(const QString& label) {
    for (int row = 0; row < Devices()->count(); ++row) {
        if (Devices()->item(row)->text().startsWith(label)) return row;
    }
    return -1;
}

QString Note() {
    return Quarnel2->Chooser->Label5->text();
}

std::string EntryTarget(int port) {
    std::error_code error;
    return std::filesystem::read_symlink(PanelFixture::PortPath(port), error).string();
}

// A panel started with nothing stored and no port entries: a fresh machine.
struct FreshPanel : PanelFixture {
    FreshPanel() : PanelFixture(EmptyStore, RealLink) {
        for (int n = 1; n <= 14; ++n) QFile::remove(QString::fromStdString(PortPath(n)));
    }
};

void OpenSetup() {
    Quarnel2->SetVisible(true);
    QVERIFY(Quarnel2->Chooser->List());
}

}  // namespace

class DeviceChooserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void freshStartWritesToNoDevice();
    void chosenDeviceKeptAcrossReplugs();
    void listFollowsTheSystem();
    void finderPicksTheAdapterThatCame();
    void servicesThatTakeAdaptersAreNamed();
    void noPermissionNamesTheGroup();
    void heldByModemManager();
};

// Nothing here may reach a device of the machine's.
void DeviceChooserTest::initTestCase() {
    if (qEnvironmentVariable("QUARNEL_PRIVATE_DEV") != "/dev" ||
        QFileInfo::exists(QStringLiteral("/dev/ttyS0")))
        QFAIL("not in a /dev of its own: run through tests/tools/with-private-dev");
}

void DeviceChooserTest::freshStartWritesToNoDevice() {
    Adapter adapter("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                    "pci-0000:00:14.0-usb-0:1.2:1.0-port0");
    QVERIFY(adapter.Plug("ttyUSB0"));
    FreshPanel panel;
    panel.Start();
    QCOMPARE(panel.boxes.size(), std::size_t{1});
    QCOMPARE(panel.boxes.front().text,
             QStringLiteral("No device is chosen for port 1\nChoose one for port 1 under Device "
                            "in Menu \u2192 Setup, then press Save."));
    QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
    QCOMPARE(panel.boxes.size(), std::size_t{2});
    QCOMPARE(adapter.Line().receive(1, 200), QByteArray());

    OpenSetup();
    QCOMPARE(Devices()->selectedItems().size(), 0);
    QVERIFY2(Note().startsWith("No device is chosen for port 1"), qPrintable(Note()));
}

// Chosen in the setup window, the adapter gets the next command; unplugged and plugged in again
// under another kernel name it is the same device, and the next command reaches it without a box.
void DeviceChooserTest::chosenDeviceKeptAcrossReplugs() {
    Adapter adapter("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                    "pci-0000:00:14.0-usb-0:1.2:1.0-port0");
    QVERIFY(adapter.Plug("ttyUSB0"));
    FreshPanel panel;
    panel.Start();
    panel.boxes.clear();
    OpenSetup();
    Quarnel2->ListBox3->SetItemIndex(2);  // port 3
    const QString label = "FTDI FT232R USB UART A1B2C3 (USB socket 1.2, ttyUSB0)";
    QTRY_VERIFY(RowOf(label) >= 0);
    Devices()->setCurrentRow(RowOf(label));
    QTest::mouseClick(Quarnel2->Button1, Qt::LeftButton);
    QCOMPARE(EntryTarget(3), adapter.ById());
    QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
    QCOMPARE(adapter.Line().receive(20).size(), 20);
    QVERIFY(panel.boxes.empty());

    // Unplugged while idle, back as ttyUSB1.
    adapter.Unplug();
    QTRY_VERIFY(!Quarnel->ApdComPort1->Open());
    QVERIFY(adapter.Plug("ttyUSB1"));
    QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
    QCOMPARE(adapter.Line().receive(20).size(), 20);
    QVERIFY(panel.boxes.empty());

    // Unplugged: it stays in the list, absent; the next command tells of the loss, the one after
    // of the unplugged device.
    adapter.Unplug();
    QTRY_VERIFY(!Quarnel->ApdComPort1->Open());
    Quarnel2->SetVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(RowOf("FTDI FT232R USB UART A1B2C3 (absent) \u2014 port 3") >= 0,
                             kFollowMs);
    QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
    QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
    QCOMPARE(panel.boxes.size(), std::size_t{2});
    QVERIFY2(panel.boxes.front().text.contains(" is gone (unplugged?)"),
             qPrintable(panel.boxes.front().text));
    QCOMPARE(panel.boxes.back().text,
             QString::fromStdString("ie_BadId - Specified comport doesn't exist\nThe device chosen "
                                    "for port 3 is unplugged: " +
                                    adapter.ById() +
                                    "\nPlug it in, or choose another under Device in Menu "
                                    "\u2192 Setup."));
}

// Adapters plugged in and pulled out, and a port entry made by hand: the list follows each
// from the system's notices.
void DeviceChooserTest::listFollowsTheSystem() {
    FreshPanel panel;
    panel.Start();
    OpenSetup();
    Adapter adapter("usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0",
                    "pci-0000:00:14.0-usb-0:4:1.0-port0");
    QVERIFY(adapter.Plug("ttyUSB4"));
    const QString label =
        "Silicon Labs CP2102 USB to UART Bridge Controller 0001 (USB socket 4, ttyUSB4)";
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(label) >= 0, kFollowMs);
    adapter.Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(label) < 0, kFollowMs);

    Pty handMade;
    QVERIFY(handMade.ok());
    PanelFixture::PointPortAt(5, handMade.slavePath());
    const QString pts = QString::fromStdString(handMade.slavePath().substr(5));
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(pts + " \u2014 port 5") >= 0, kFollowMs);
    // Port 5 selected: its own entry is the device shown.
    Quarnel2->ListBox3->SetItemIndex(4);
    QTRY_COMPARE(Devices()->currentRow(), RowOf(pts + " \u2014 port 5"));
    QVERIFY(Devices()->currentItem()->isSelected());
}

void DeviceChooserTest::finderPicksTheAdapterThatCame() {
    Adapter other("usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                  "pci-0000:00:14.0-usb-0:2:1.0-port0");
    Adapter mine("usb-FTDI_FT232R_USB_UART_D4E5F6-if00-port0",
                 "pci-0000:00:14.0-usb-0:3:1.0-port0");
    QVERIFY(other.Plug("ttyUSB0"));
    QVERIFY(mine.Plug("ttyUSB1"));
    FreshPanel panel;
    panel.Start();
    panel.boxes.clear();
    OpenSetup();
    QTest::mouseClick(Quarnel2->Chooser->Button3, Qt::LeftButton);
    QVERIFY2(Note().startsWith("Finding your adapter"), qPrintable(Note()));
    mine.Unplug();
    QTest::qWait(300);
    QVERIFY(mine.Plug("ttyUSB2"));
    const QString found = "FTDI FT232R USB UART D4E5F6 (USB socket 3, ttyUSB2)";
    QTRY_VERIFY_WITH_TIMEOUT(Note().startsWith("Found: "), kFollowMs);
    QVERIFY2(Note().startsWith("Found: " + found + ". Save puts it on port 1"), qPrintable(Note()));
    QCOMPARE(Devices()->currentRow(), RowOf(found));
    QTest::mouseClick(Quarnel2->Button1, Qt::LeftButton);
    QCOMPARE(EntryTarget(1), mine.ById());
    QTest::mouseClick(Quarnel->Button1, Qt::LeftButton);
    QCOMPARE(mine.Line().receive(20).size(), 20);
    QCOMPARE(other.Line().receive(1, 100), QByteArray());
    QVERIFY(panel.boxes.empty());
}

// ModemManager probing a modem-class device, brltty taking a CH340 as it comes: each told, with
// the cure, while the service runs.
void DeviceChooserTest::servicesThatTakeAdaptersAreNamed() {
    const QTemporaryDir programs;
    RunningProgram modemManager(programs.path().toStdString(), "ModemManager");
    RunningProgram brltty(programs.path().toStdString(), "brltty");
    QVERIFY(modemManager.ok() && brltty.ok());
    Adapter modem("usb-Arduino_Uno_95635333-if00", "pci-0000:00:14.0-usb-0:5:1.0");
    QVERIFY(modem.Plug("ttyACM0"));
    FreshPanel panel;
    panel.Start();
    OpenSetup();
    const QString label = "Arduino Uno 95635333 (USB socket 5, ttyACM0)";
    QTRY_VERIFY(RowOf(label) >= 0);
    Devices()->setCurrentRow(RowOf(label));
    QCOMPARE(Note(),
             "ModemManager, running here, may send AT commands to " + label +
                 " when it appears.\nTo mark it as ignored, put this line in "
                 "/etc/udev/rules.d/99-quarnel.rules: "
                 "ENV{ID_SERIAL}==\"Arduino_Uno_95635333\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n"
                 "then run sudo udevadm control --reload and plug it in again");

    // A CH340 that vanishes as it comes.
    Adapter ch340("usb-1a86_USB_Serial-if00-port0", "pci-0000:00:14.0-usb-0:6:1.0-port0");
    QVERIFY(ch340.Plug("ttyUSB5"));
    QTRY_VERIFY_WITH_TIMEOUT(RowOf("1a86 USB Serial (USB socket 6, ttyUSB5)") >= 0, kFollowMs);
    ch340.Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(Note().contains("brltty"), kFollowMs);
    QVERIFY2(Note().endsWith(
                 "1a86 USB Serial (USB socket 6, ttyUSB5) vanished: brltty, the Braille display "
                 "service running here, takes CH340 adapters for Braille displays as they are "
                 "plugged in.\nTo keep brltty off it, copy /usr/lib/udev/rules.d/85-brltty.rules "
                 "to /etc/udev/rules.d/, delete the lines with 1a86 and 7523 there, run sudo "
                 "udevadm control --reload and plug the adapter in again"),
             qPrintable(Note()));
}

// An adapter of the serial group, which the user is not in: the box names the group and the
// command that joins it.
void DeviceChooserTest::noPermissionNamesTheGroup() {
    const group* dialout = ::getgrnam("dialout");
    if (!dialout) QSKIP("no dialout group here");
    Adapter adapter("usb-FTDI_FT232R_USB_UART_G7H8I9-if00-port0",
                    "pci-0000:00:14.0-usb-0:7:1.0-port0");
    QVERIFY(adapter.Plug("ttyUSB9"));
    // Owned by nobody, read and write for the group only, as udev gives serial devices.
    if (::chown(adapter.Line().slavePath().c_str(), 65534, dialout->gr_gid) != 0)
        QSKIP("cannot give the terminal to the serial group here");
    QCOMPARE(::chmod(adapter.Line().slavePath().c_str(), S_IRGRP | S_IWGRP), 0);
    FreshPanel panel;
    serial::SetDeviceForPort(1, adapter.ById());
    const testing::WithoutCapabilities ordinaryUser({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
    if (!ordinaryUser.ok()) QSKIP("cannot give up root's privileges here");
    panel.Start();
    QCOMPARE(panel.boxes.size(), std::size_t{1});
    QCOMPARE(panel.boxes.front().text,
             QStringLiteral("No permission to open /dev/ttyUSB9\nJoin its group dialout: sudo "
                            "usermod -aG dialout $USER, then log out and in."));
}

// A modem-class device that ModemManager holds as it probes it: the box names the holder and how
// to mark the device as ignored.
void DeviceChooserTest::heldByModemManager() {
    const QTemporaryDir programs;
    Adapter modem("usb-Arduino_Uno_95635333-if00", "pci-0000:00:14.0-usb-0:5:1.0");
    QVERIFY(modem.Plug("ttyACM1"));
    const RunningProgram modemManager(programs.path().toStdString(), "ModemManager",
                                      "/dev/ttyACM1");
    QVERIFY(modemManager.ok());
    FreshPanel panel;
    serial::SetDeviceForPort(1, modem.ById());
    const testing::WithoutCapabilities ordinaryUser({CAP_SYS_ADMIN});
    if (!ordinaryUser.ok()) QSKIP("cannot give up root's privileges here");
    panel.Start();
    QCOMPARE(panel.boxes.size(), std::size_t{1});
    QCOMPARE(panel.boxes.front().text,
             QStringLiteral("ie_Open - device already open\n/dev/ttyACM1 is held by ModemManager "
                            "(PID %1)\nModemManager, running here, may send AT commands to "
                            "Arduino Uno 95635333 (ttyACM1) when it appears.\nTo mark it as "
                            "ignored, put this line in /etc/udev/rules.d/99-quarnel.rules: "
                            "ENV{ID_SERIAL}==\"Arduino_Uno_95635333\", "
                            "ENV{ID_MM_DEVICE_IGNORE}=\"1\"\nthen run sudo udevadm control "
                            "--reload and plug it in again.")
                 .arg(modemManager.pid()));
}

QTEST_MAIN(DeviceChooserTest)
#include "tst_device_chooser.moc"
