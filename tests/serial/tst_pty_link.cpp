// The port on Qt SerialPort against pseudo-terminals: the test holds the master side, the port
// opens the slave side as if it were the receiver's serial port.
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "serial/ComPort.h"
#include "serial/PortNames.h"
#include "serial/SystemSerialDevicePosix.h"
#include "tools/LineLevels.h"
#include "tools/Pty.h"
#include "tools/RunningProgram.h"
#include "tools/TestHelpers.h"
#include "tools/WithoutCapabilities.h"

using serial::ComPort;
using serial::QtSerialDevice;
using testing::Pty;
using testing::RunningProgram;
using testing::WithoutCapabilities;

namespace {

// Another program holding a port the way Qt SerialPort does it: a lock file naming a live
// process and its program.
class LockingProgram {
public:
    // Starts a sleep process and writes the lock file in its name. For /dev/pts/3 the prefix /dev/
    // is cut off and the slash replaced, which gives /var/lock/LCK..pts_3. A failure on the way
    // does not raise; it shows in ok().
    explicit LockingProgram(const std::string& device) {
        // Qt takes a lock for stale unless the program it names runs, so wait for the exec: it
        // closes the pipe's writing end.
        int started[2];
        // O_CLOEXEC makes a successful exec close the child's copy of the writing end. When the
        // pipe cannot be made, pid_ stays -1 and lockFile_ empty, and the destructor then has
        // nothing to undo.
        if (::pipe2(started, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(started[1]);
        char ignored;
        // Nothing is ever written to the pipe: the read returns 0 once the last writing end is
        // closed, by the exec or by the child's exit. It is repeated only when a signal
        // interrupted it.
        while (pid_ > 0 && ::read(started[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        ::close(started[0]);
        std::string name = device.substr(std::string("/dev/").size());
        std::replace(name.begin(), name.end(), '/', '_');
        lockFile_ = "/var/lock/LCK.." + name;
        // The lines are process id, program name and host name, the last left empty. Where the
        // folder cannot be written the stream fails silently, and ok() finds no file.
        std::ofstream(lockFile_) << pid_ << "\nsleep\n\n";
    }
    // Removes the lock before its owner dies, and waits for the killed child so that no zombie
    // stays. The error code overload keeps remove from throwing out of a destructor.
    ~LockingProgram() {
        std::error_code ignored;
        if (!lockFile_.empty()) std::filesystem::remove(lockFile_, ignored);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill the same process and remove the same lock file a second time.
    LockingProgram(const LockingProgram&) = delete;
    LockingProgram& operator=(const LockingProgram&) = delete;

    // Both halves are needed: the name is "sleep" only after the exec succeeded, and the file
    // exists only if it could be created.
    bool ok() const { return Program() == "sleep" && std::filesystem::exists(lockFile_); }
    pid_t pid() const { return pid_; }

private:
    std::string Program() const {
        std::string program;
        std::getline(std::ifstream("/proc/" + std::to_string(pid_) + "/comm"), program);
        return program;
    }

    pid_t pid_ = -1;
    std::string lockFile_;
};

using testing::ErrorOf;

// 18 characters and CR LF: the 20 bytes that the first PutBlock below sends and the test expects
// back.
const QByteArray kFrequencyCommand("K00145000000050100\r\n");

}  // namespace

// The tests join a Pty to a ComPort over a real QtSerialDevice. The port's second argument turns
// its number into a path: either a lambda that returns one directly, or serial::DevicePathForPort,
// which goes through the entries that linkPort makes.
class PtyLinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bytesReachTheDriverBeforePutBlockReturns();
    void secondOpenOfOneDeviceIsBusy();
    void openFailureSaysWhatToDo_data();
    void openFailureSaysWhatToDo();
    void unpluggedDeviceGivesOneErrorThenReopens_data();
    void unpluggedDeviceGivesOneErrorThenReopens();
    void deviceWithoutModemLinesNeverReports();
    void vanishedEntryNamesNoOtherDevice();
    void numberWithoutEntryOpensNothing();

private:
    // Points port number `n` at `target` through the user's ports folder.
    void linkPort(std::uint16_t n, const std::string& target);

    // Shared by all tests of the run, so entries outlive the test that made them. The tests keep
    // apart by using different port numbers.
    QTemporaryDir config_;
};

// Runs once before the other tests: linkPort creates its links in this folder and does not make
// the folder itself.
void PtyLinkTest::initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    QVERIFY(QDir(config_.path()).mkpath("Kavro Programs/Quarnel/ports"));
}

void PtyLinkTest::linkPort(std::uint16_t n, const std::string& target) {
    const std::filesystem::path entry =
        config_.path().toStdString() + "/Kavro Programs/Quarnel/ports/com" + std::to_string(n);
    // create_symlink fails on a name that is taken, so an older entry goes first. remove takes
    // away the link, not its target, and is content when there is none.
    std::filesystem::remove(entry);
    std::filesystem::create_symlink(target, entry);
}

void PtyLinkTest::bytesReachTheDriverBeforePutBlockReturns() {
    Pty pty;
    QVERIFY(pty.ok());
    ComPort port(std::make_unique<QtSerialDevice>(),
                 [&](std::uint16_t) { return pty.slavePath(); });

    // The port has not been opened by SetOpen: PutBlock opens it on the way. The test runs no
    // event loop of its own before it reads the master side.
    port.PutBlock(kFrequencyCommand.constData(), 20);
    QCOMPARE(pty.receive(20), kFrequencyCommand);

    // The count decides what is sent, not the end of the text: 4 covers "G1" with CR LF, and
    // "leftover" must not follow.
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
    // Only the beginning is compared, because lines about the holder may follow it, as the rows of
    // openFailureSaysWhatToDo show.
    const std::string error = ErrorOf([&] { second.SetOpen(true); });
    QVERIFY2(error.starts_with("ie_Open - device already open"), error.c_str());
    QVERIFY(!second.Open());

    // The refusal must not stick: once the first port lets go, the same second object opens the
    // device.
    first.SetOpen(false);
    second.SetOpen(true);
    QVERIFY(second.Open());
}

enum class Trouble {
    NoEntry,
    Missing,
    MissingBehindLink,
    MissingBrailleLookalike,
    HeldExclusively,
    HeldByProgram,
    LockedByProgram,
    NoPermission,
    NoPermissionButGroupMay,
    FolderRefuses,
    FolderRefusesBehindLink
};
// QTest keeps row values by their meta type, which addColumn and QFETCH need for the enum.
Q_DECLARE_METATYPE(Trouble)

// Qt SerialPort folds a held device, another program's lock and a refused permission into one
// error; the user needs each told apart, with what to do about it.
void PtyLinkTest::openFailureSaysWhatToDo_data() {
    QTest::addColumn<Trouble>("trouble");

    QTest::newRow("no device chosen") << Trouble::NoEntry;
    QTest::newRow("no such device") << Trouble::Missing;
    QTest::newRow("port entry pointing nowhere: unplugged") << Trouble::MissingBehindLink;
    QTest::newRow("a CH340 gone while brltty runs") << Trouble::MissingBrailleLookalike;
    QTest::newRow("held open exclusively") << Trouble::HeldExclusively;
    QTest::newRow("held open exclusively by a program") << Trouble::HeldByProgram;
    QTest::newRow("locked by another program") << Trouble::LockedByProgram;
    QTest::newRow("no permission") << Trouble::NoPermission;
    QTest::newRow("no permission, the group may") << Trouble::NoPermissionButGroupMay;
    QTest::newRow("a folder on the way refuses") << Trouble::FolderRefuses;
    QTest::newRow("a folder behind a further link refuses") << Trouble::FolderRefusesBehindLink;
}

// The switch sets up one trouble, the path the port will be given and the full text expected; the
// checks after it are common to all rows. Whatever a case starts or holds is kept in the variables
// declared before the switch, so that it lasts through those checks and is undone on every return,
// also from a failed QVERIFY or a QSKIP.
void PtyLinkTest::openFailureSaysWhatToDo() {
    QFETCH(Trouble, trouble);
    Pty pty;
    QVERIFY(pty.ok());
    const std::string& device = pty.slavePath();
    std::string path = device;
    std::string expected;
    std::unique_ptr<WithoutCapabilities> ordinaryUser;
    std::unique_ptr<LockingProgram> holder;
    std::unique_ptr<RunningProgram> service;
    struct Descriptor {
        ~Descriptor() {
            if (number >= 0) ::close(number);
        }
        int number = -1;
    } held;
    // Gives the owner full access to the folder again: the next row works inside the same folder,
    // and config_ has to remove it in the end.
    struct FolderMode {
        ~FolderMode() {
            if (!folder.empty()) ::chmod(folder.c_str(), S_IRWXU);
        }
        std::string folder;
    } locked;

    switch (trouble) {
        case Trouble::NoEntry:
            // An empty path is the answer for a number without an entry. The 9 in the text comes
            // from SetComNumber below.
            path.clear();
            expected =
                "No device is chosen for port 9\nChoose one for port 9 under Device in "
                "Menu \u2192 Setup, then press Save";
            break;
        case Trouble::Missing:
            // No entry is involved here, so the text names the path itself. In the next case an
            // entry exists, and the text names the port number and the link's target.
            path = config_.filePath("no-such-device").toStdString();
            expected = "ie_BadId - Specified comport doesn't exist\nNo such device: " + path;
            break;
        case Trouble::MissingBehindLink: {
            const std::string unplugged = config_.filePath("unplugged-adapter").toStdString();
            linkPort(9, unplugged);
            path = serial::DevicePathForPort(9);
            expected =
                "ie_BadId - Specified comport doesn't exist\nThe device chosen for port 9 "
                "is unplugged: " +
                unplugged + "\nPlug it in, or choose another under Device in Menu \u2192 Setup";
            break;
        }
        case Trouble::MissingBrailleLookalike: {
            // The message takes the adapter's name from this file name:
            // usb-1a86_USB_Serial-if00-port0 is expected to read "1a86 USB Serial". The plain
            // unplugged row has another name and no brltty started, and expects no such advice.
            const std::string unplugged =
                config_.filePath("usb-1a86_USB_Serial-if00-port0").toStdString();
            linkPort(9, unplugged);
            path = serial::DevicePathForPort(9);
            service = std::make_unique<RunningProgram>(config_.path().toStdString(), "brltty");
            QVERIFY(service->ok());
            expected =
                "ie_BadId - Specified comport doesn't exist\nThe device chosen for port 9 "
                "is unplugged: " +
                unplugged +
                "\nPlug it in, or choose another under Device in Menu \u2192 Setup\n"
                "1a86 USB Serial (absent) vanished: brltty, the Braille display service "
                "running here, takes CH340 adapters for Braille displays as they are "
                "plugged in.\nTo keep brltty off it, copy "
                "/usr/lib/udev/rules.d/85-brltty.rules to /etc/udev/rules.d/, delete the "
                "lines with 1a86 and 7523 there, run sudo udevadm control --reload and plug "
                "the adapter in again";
            break;
        }
        case Trouble::HeldExclusively:
            // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test
            // process.
            held.number = ::open(device.c_str(), O_RDWR | O_NOCTTY);
            QVERIFY(held.number >= 0);
            QCOMPARE(::ioctl(held.number, TIOCEXCL), 0);
            // TIOCEXCL turns away further opens, but not those of a process with CAP_SYS_ADMIN: as
            // root the port would open and the row would see no error.
            ordinaryUser = std::make_unique<WithoutCapabilities>(std::vector{CAP_SYS_ADMIN});
            expected = "ie_Open - device already open";
            break;
        case Trouble::HeldByProgram:
            // Unlike the row before, another process is the holder, so its name and PID are
            // expected on a second line.
            service =
                std::make_unique<RunningProgram>(config_.path().toStdString(), "minicom", device);
            QVERIFY(service->ok());
            ordinaryUser = std::make_unique<WithoutCapabilities>(std::vector{CAP_SYS_ADMIN});
            expected = "ie_Open - device already open\n" + device + " is held by minicom (PID " +
                       std::to_string(service->pid()) + ")";
            break;
        case Trouble::LockedByProgram:
            holder = std::make_unique<LockingProgram>(device);
            // Writing to /var/lock depends on the machine's permissions, so a refusal there skips
            // the row instead of failing it.
            if (!holder->ok()) QSKIP("cannot write a lock file in /var/lock");
            expected = "ie_Open - device already open\n" + device + " is held by sleep (PID " +
                       std::to_string(holder->pid()) + ")";
            break;
        case Trouble::NoPermission: {
            QCOMPARE(::chmod(device.c_str(), 0), 0);
            // Root opens a device of mode 0 through these two capabilities, so the refusal appears
            // only without them.
            ordinaryUser = std::make_unique<WithoutCapabilities>(
                std::vector{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
            // Its group may not use it either, so joining that group is no advice.
            expected = "No permission to open " + device +
                       "\nThe device's permissions do not allow it: a udev rule giving it to "
                       "your group, or the administrator, can";
            break;
        }
        case Trouble::NoPermissionButGroupMay: {
            // Read and write for the group (tty) only: the owner is refused, a member would not be.
            QCOMPARE(::chmod(device.c_str(), S_IRGRP | S_IWGRP), 0);
            // The system checks the owner's bits first and looks no further for the owner, so the
            // group's rights do not help the test, which owns the device.
            ordinaryUser = std::make_unique<WithoutCapabilities>(
                std::vector{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
            struct stat info {};
            QCOMPARE(::stat(device.c_str(), &info), 0);
            if (info.st_gid == 0) QSKIP("the pseudo-terminal belongs to root's group here");
            const std::string group = ::getgrgid(info.st_gid)->gr_name;
            expected = "No permission to open " + device + "\nJoin its group " + group +
                       ": sudo usermod -aG " + group + " $USER, then log out and in";
            break;
        }
        case Trouble::FolderRefuses:
        case Trouble::FolderRefusesBehindLink: {
            // The device sits in a folder that lets nobody in but root: no group would help.
            const std::string folder = config_.filePath("locked").toStdString();
            const std::string inside = folder + "/receiver";
            // Both folder rows use the same names in config_. A link left by the first would make
            // create_symlink throw in the second, while create_directory accepts a folder that is
            // already there.
            std::filesystem::remove(config_.filePath("outside").toStdString());
            std::filesystem::create_directory(folder);
            std::filesystem::remove(inside);
            std::filesystem::create_symlink(device, inside);
            QCOMPARE(::chmod(folder.c_str(), 0), 0);
            // Set only after the chmod succeeded, so the destructor has a mode to restore. The
            // link inside had to be made earlier, while the folder still let its owner in.
            locked.folder = folder;
            // The port entry names the device directly, or through a link of its own, relative.
            std::string named = inside;
            if (trouble == Trouble::FolderRefusesBehindLink) {
                named = config_.filePath("outside").toStdString();
                // A relative target counts from the folder of the link, so this one leads to
                // config_/locked/receiver. The whole chain is com8, outside, locked/receiver,
                // device, and the error must still name the locked folder by its full path.
                std::filesystem::create_symlink("locked/receiver", named);
            }
            linkPort(8, named);
            path = serial::DevicePathForPort(8);
            ordinaryUser = std::make_unique<WithoutCapabilities>(
                std::vector{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
            expected = "No permission to open " + named + "\nThe folder " + folder +
                       " on the way to it does not let you in: its owner, or the administrator, "
                       "can";
            break;
        }
    }
    // With the privileges still in force the open could succeed, and the row would fail for a
    // reason outside the port.
    if (ordinaryUser && !ordinaryUser->ok()) QSKIP("cannot give up root's privileges here");
    // The lambda ignores the number it is given, so the folder cases can use entry 8 while the
    // port calls itself 9.
    ComPort port(std::make_unique<QtSerialDevice>(), [&](std::uint16_t) { return path; });
    port.SetComNumber(9);

    // Every attempt says the same.
    QCOMPARE(ErrorOf([&] { port.PutBlock("X", 1); }), expected);
    // The explicit open must give the same text as the open inside PutBlock, and the failed
    // attempt before must not have changed the state.
    QCOMPARE(ErrorOf([&] { port.SetOpen(true); }), expected);
    QVERIFY(!port.Open());
}

void PtyLinkTest::unpluggedDeviceGivesOneErrorThenReopens_data() {
    QTest::addColumn<bool>("eventLoopRunsFirst");
    QTest::addColumn<bool>("backBeforeTheNextCommand");

    QTest::newRow("noticed while idle") << true << false;
    QTest::newRow("found by the next command") << false << false;
    // Gone and back while the user looked on: no word of it, the command goes out.
    QTest::newRow("noticed while idle, back before the next command") << true << true;
}

// Sends one byte to prove the link, hangs the pseudo-terminal up, and follows the port until it
// works again. The rows differ in who notices the loss, the event loop or the next PutBlock, and
// in whether the device is back by then.
void PtyLinkTest::unpluggedDeviceGivesOneErrorThenReopens() {
    QFETCH(bool, eventLoopRunsFirst);
    QFETCH(bool, backBeforeTheNextCommand);
    auto pty = std::make_unique<Pty>();
    QVERIFY(pty->ok());
    linkPort(7, pty->slavePath());
    auto owned = std::make_unique<QtSerialDevice>();
    // The port takes ownership of the device; this pointer stays valid as long as the port lives
    // and lets the test look at the device's own state beside port.Open().
    const QtSerialDevice* device = owned.get();
    ComPort port(std::move(owned), serial::DevicePathForPort);
    port.SetComNumber(7);
    port.PutBlock("A", 1);
    QCOMPARE(pty->receive(1), QByteArray("A"));

    pty->hangUp();
    if (eventLoopRunsFirst) {
        // Released at once, so the hung-up port cannot keep the loop busy with errors.
        QTRY_VERIFY(!device->isOpen());
        // QTRY_VERIFY runs the event loop while it waits, which is how an idle port gets to know
        // of the hang-up. Rows that skip this block leave the discovery to PutBlock.
        QTRY_VERIFY(!port.Open());
    }
    if (backBeforeTheNextCommand) {
        pty = std::make_unique<Pty>();
        QVERIFY(pty->ok());
        // The new pseudo-terminal may have another slave path, so the entry is pointed at it; the
        // port keeps its number and looks the path up again.
        linkPort(7, pty->slavePath());
        QCOMPARE(ErrorOf([&] { port.PutBlock("B", 1); }), std::string());
        QCOMPARE(pty->receive(1), QByteArray("B"));
        return;
    }

    // The device is named by the path of its port entry, the one ending in com7, not by the
    // pseudo-terminal behind it.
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
    // The first byte to arrive is "C": the "B" that raised the error is not kept and sent later.
    QCOMPARE(pty->receive(1), QByteArray("C"));
}

// A pseudo-terminal has no modem lines. Asking for them and watching them must then read as false
// and stay quiet, without an error and without closing the port.
void PtyLinkTest::deviceWithoutModemLinesNeverReports() {
    Pty pty;
    QVERIFY(pty.ok());
    auto owned = std::make_unique<QtSerialDevice>();
    const QtSerialDevice* device = owned.get();
    ComPort port(std::move(owned), [&](std::uint16_t) { return pty.slavePath(); });
    int reports = 0;
    port.OnTriggerStatus = [&](ComPort*, std::uint16_t) { ++reports; };

    const std::uint16_t handle = port.AddStatusTrigger(ComPort::kStatusTrigger);
    port.SetStatusTrigger(handle, testing::kWatchedLines, true);
    QVERIFY(!port.GetCTS());
    QVERIFY(!port.GetDCD());
    port.PutBlock("X", 1);
    // Runs the event loop for 50 ms, so that a wrongly raised report would have time to arrive
    // before the count is checked.
    QTest::qWait(50);

    QCOMPARE(reports, 0);
    QVERIFY(port.Open());
    // Nothing to watch: the watcher has ended by itself.
    QTRY_COMPARE(device->lineWatch(), serial::LineWatcher::Mode::Stopped);
}

// A port entry that goes away with the program that made it (a monitor's --link ending): its
// device is gone, as an unplugged one is, and usable again once the entry is back; meanwhile the
// number names no other device.
void PtyLinkTest::vanishedEntryNamesNoOtherDevice() {
    auto receiver = std::make_unique<Pty>();
    QVERIFY(receiver->ok());
    linkPort(1, receiver->slavePath());
    // SetComNumber is not called: the test relies on a new port having number 1, the entry linked
    // above.
    ComPort port(std::make_unique<QtSerialDevice>(), serial::DevicePathForPort);
    port.PutBlock("A", 1);
    QCOMPARE(receiver->receive(1), QByteArray("A"));

    receiver->hangUp();
    receiver.reset();
    const std::string entry = serial::PortEntryPath(1);
    // remove returns true only if it took something away, so this also proves that the entry was
    // still there, though its target had gone.
    QVERIFY(std::filesystem::remove(entry));
    const std::string gone = ErrorOf([&] { port.PutBlock("B", 1); });
    QVERIFY2(gone.find(" is gone ") != std::string::npos, gone.c_str());
    // The first command after the loss reports the broken link, the second tries a new open and
    // fails on the missing entry. The text still names the entry's path, unlike "No device is
    // chosen" for a number that had no entry from the start.
    const std::string missing = ErrorOf([&] { port.PutBlock("C", 1); });
    QCOMPARE(missing, "ie_BadId - Specified comport doesn't exist\nNo such device: " + entry);
    QVERIFY(!port.Open());

    receiver = std::make_unique<Pty>();
    QVERIFY(receiver->ok());
    linkPort(1, receiver->slavePath());
    QCOMPARE(ErrorOf([&] { port.PutBlock("D", 1); }), std::string());
    QCOMPARE(receiver->receive(1), QByteArray("D"));
}

// A number without an entry names no device: nothing is opened, until an entry is made for it,
// which the next command takes.
void PtyLinkTest::numberWithoutEntryOpensNothing() {
    // Makes sure of the starting state; it is no error when there is nothing to remove.
    std::filesystem::remove(serial::PortEntryPath(11));
    ComPort port(std::make_unique<QtSerialDevice>(), serial::DevicePathForPort);
    port.SetComNumber(11);
    const std::string none = ErrorOf([&] { port.PutBlock("A", 1); });
    // The line break in the prefix ends the number, so a text about port 110 would not pass.
    QVERIFY2(none.starts_with("No device is chosen for port 11\n"), none.c_str());
    QVERIFY(!port.Open());

    Pty receiver;
    QVERIFY(receiver.ok());
    serial::SetDeviceForPort(11, receiver.slavePath());
    // The same port object, without a new SetComNumber, finds the entry: the failed lookup before
    // is not remembered.
    QCOMPARE(ErrorOf([&] { port.PutBlock("B", 1); }), std::string());
    QCOMPARE(receiver.receive(1), QByteArray("B"));
}

// Creates a QCoreApplication without a GUI, whose event loop the waiting checks above run.
QTEST_GUILESS_MAIN(PtyLinkTest)
#include "tst_pty_link.moc"
