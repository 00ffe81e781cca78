#include "serial/SystemSerialDevicePosix.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <cstring>
#include <fstream>

#include "devices/DeviceAdvice.h"
#include "devices/RunningPrograms.h"
#include "serial/RefusingFolder.h"
#include "serial/SystemSerialDevice.h"

namespace serial {
namespace {

constexpr qint64 kReadBufferBytes = 4096;
constexpr qint64 kWriteTimeoutMs = 1000;

// Qt reports a port held elsewhere (its lock taken) as a permission error too.
OpenError ToOpenError(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return OpenError::NotFound;
        case QSerialPort::PermissionError:
            return OpenError::Busy;
        default:
            return OpenError::Other;
    }
}

// Qt locks a port under its device name, so a port reached through a link must be opened by the
// name the link points to, or two opens of one device would not see each other's lock.
std::string SystemName(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    const QString target = file.canonicalFilePath();
    // A dangling link gives no canonical name, and one whose way a folder refuses gives itself:
    // name the device it points to, for the message.
    if (file.isSymLink() && (target.isEmpty() || target == file.absoluteFilePath()))
        return file.symLinkTarget().toStdString();
    if (!target.isEmpty()) return target.toStdString();
    return path;
}

// The system's answer to an open of the device itself: 0 or the error number.
int ProbeOpen(const std::string& device) {
    const int descriptor = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno;
    ::close(descriptor);
    return 0;
}

// The live program that the device's lock file names, as "minicom (PID 4242)"; empty when there
// is none. Looked for where Qt and the UUCP tradition put lock files, under Qt's file name.
std::string LockHolder(const std::string& device) {
    std::string name = device.starts_with("/dev/") ? device.substr(5) : device;
    std::replace(name.begin(), name.end(), '/', '_');
    for (const char* folder : {"/var/lock", "/run/lock", "/var/lock/lockdev", "/var/spool/locks",
                               "/var/spool/uucp", "/etc/locks", "/tmp", "/var/tmp"}) {
        std::ifstream lock(std::string(folder) + "/LCK.." + name);
        long long pid = 0;
        if (!(lock >> pid) || pid <= 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) continue;  // stale
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string program;
        std::getline(comm, program);
        const std::string id = "PID " + std::to_string(pid);
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, as the loop ends
        return program.empty() ? id : program + " (" + id + ")";
    }
    return {};
}

// The device's group, and whether joining it would let the user in: the group may read and
// write the device, and it is not root's group, which no user should join for a serial port.
std::string GroupOf(const std::string& device, bool& joinable) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0) return {};
    joinable = info.st_gid != 0 && (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (const group* entry = ::getgrgid(info.st_gid)) return entry->gr_name;
    return std::to_string(info.st_gid);
}

// The group that serial devices belong to on this system: dialout on Debian and its kin, uucp on
// others.
std::string SerialGroup() {
    for (const char* name : {"dialout", "uucp"}) {
        if (::getgrnam(name)) return name;
    }
    return "dialout";
}

bool IsById(const std::string& name) {
    // udev's by-id names start with the bus: "usb-1a86_USB_Serial-if00-port0".
    return name.substr(name.rfind('/') + 1).starts_with("usb-");
}

// The device as the advice about the system's services names it: by the by-id name the port's
// entry leads through, when it does, and the system device it reaches.
devices::Device AdviceSubject(const std::string& path, const std::string& device, bool present) {
    devices::Device subject;
    subject.present = present;
    const QFileInfo entry(QString::fromStdString(path));
    if (const std::string named = entry.symLinkTarget().toStdString(); IsById(named)) {
        subject.byId = named;
    } else if (IsById(device)) {
        subject.byId = device;
    }
    subject.kernelPath = device;
    subject.stableName = subject.byId.empty() ? device : subject.byId;
    return subject;
}

// What brltty or ModemManager may have done to the device, when they run.
std::string ServiceAdvice(OpenError error, const std::string& path, const std::string& device) {
    const devices::Device subject = AdviceSubject(path, device, error != OpenError::NotFound);
    if (error == OpenError::NotFound) {
        const std::string chip = devices::BrailleLookalikeChip(subject);
        if (!chip.empty() && devices::ProgramRuns("brltty"))
            return devices::BrlttyAdvice(subject, chip);
    }
    if (error == OpenError::Busy && devices::ModemManagerMayProbe(subject) &&
        devices::ProgramRuns("ModemManager"))
        return devices::ModemManagerAdvice(subject);
    return {};
}

// Why an open failed, in terms the user can act on. Qt folds a device held open elsewhere, a lock
// taken by another program and a refused permission into one error; the system's answer to an
// open of our own tells them apart.
OpenResult DiagnoseOpenFailure(QSerialPort::SerialPortError qtError, std::string detail,
                               const std::string& path, const std::string& device) {
    OpenResult result;
    result.error = ToOpenError(qtError);
    result.detail = std::move(detail);
    if (device != path) result.device = device;
    if (qtError == QSerialPort::DeviceNotFoundError) {
        result.advice = ServiceAdvice(result.error, path, device);
        return result;
    }
    switch (const int error = ProbeOpen(device)) {
        case ENOENT:
        case ENODEV:
            result.error = OpenError::NotFound;
            break;
        case EACCES:
        case EPERM:
            result.error = OpenError::PermissionDenied;
            // A folder that refuses the way to the device is the cure to name, not a group.
            result.refusingFolder = RefusingFolder(device);
            if (result.refusingFolder.empty())
                result.group = GroupOf(device, result.joiningGroupHelps);
            if (result.group.empty()) result.group = SerialGroup();
            break;
        case EBUSY:
            result.error = OpenError::Busy;
            break;
        case 0:
            // The device itself opens, so what stopped Qt was a lock file. Without a live holder
            // it was some other trouble with the lock (a folder it may not write, say).
            if (qtError == QSerialPort::PermissionError && LockHolder(device).empty()) {
                result.error = OpenError::Other;
            }
            break;
        default:
            result.detail = std::strerror(error);
            result.error = OpenError::Other;
            break;
    }
    if (result.error == OpenError::Busy) {
        result.holder = LockHolder(device);
        if (result.holder.empty()) result.holder = devices::ProgramHolding(device);
    }
    result.advice = ServiceAdvice(result.error, path, device);
    return result;
}

std::uint8_t ToStatusByte(QSerialPort::PinoutSignals lines) {
    std::uint8_t status = 0;
    if (lines & QSerialPort::ClearToSendSignal) status |= ModemLine::Cts;
    if (lines & QSerialPort::DataSetReadySignal) status |= ModemLine::Dsr;
    if (lines & QSerialPort::RingIndicatorSignal) status |= ModemLine::Ring;
    if (lines & QSerialPort::DataCarrierDetectSignal) status |= ModemLine::Dcd;
    return status;
}

}  // namespace

QtSerialDevice::QtSerialDevice() {
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { dropInput(); });
}

QtSerialDevice::~QtSerialDevice() {
    close();
}

OpenResult QtSerialDevice::open(const std::string& path) {
    if (port_.isOpen()) close();
    lost_ = false;
    linesUnavailable_ = false;

    const std::string device = SystemName(path);
    port_.setPortName(QString::fromStdString(device));
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(kReadBufferBytes);

    port_.clearError();
    if (!port_.open(QIODevice::ReadWrite)) {
        rememberError();
        const QSerialPort::SerialPortError error = port_.error();
        port_.clearError();
        return DiagnoseOpenFailure(error, errorText_, path, device);
    }
    // A pseudo-terminal has no modem lines, so raising them fails there; that is no reason to
    // refuse the link.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    port_.clearError();
    startLineWatcher();
    return {};
}

void QtSerialDevice::close() {
    if (!port_.isOpen()) return;
    if (!lost_) port_.clear(QSerialPort::AllDirections);
    release();
}

bool QtSerialDevice::isOpen() const {
    return port_.isOpen();
}

// QSerialPort::write only queues: the bytes would move when the event loop next runs, and the
// pause that follows every command keeps it from running. So wait here until the driver holds
// every byte.
bool QtSerialDevice::write(const char* data, std::size_t size) {
    if (!port_.isOpen()) {
        errorText_ = lost_ ? "the device is gone" : "the device is not open";
        return false;
    }
    dropInput();  // a full input buffer would stop the wait below before it writes anything
    port_.clearError();
    writing_ = true;
    const qint64 queued = port_.write(data, static_cast<qint64>(size));
    QElapsedTimer clock;
    clock.start();
    while (queued == static_cast<qint64>(size) && !lossSeen_ && port_.bytesToWrite() > 0) {
        const qint64 left = kWriteTimeoutMs - clock.elapsed();
        if (left <= 0 || !port_.waitForBytesWritten(static_cast<int>(left))) break;
        dropInput();
    }
    writing_ = false;
    if (lossSeen_ || hasHungUp()) {
        becomeLost();
        return false;
    }
    if (queued != static_cast<qint64>(size) || port_.bytesToWrite() > 0) {
        if (port_.error() != QSerialPort::NoError) {
            rememberError();
        } else {
            errorText_ = "the device took no bytes for " + std::to_string(kWriteTimeoutMs) + " ms";
        }
        // What is left would otherwise go out at some later, unexpected moment.
        if (port_.isOpen()) port_.clear(QSerialPort::Output);
        port_.clearError();
        return false;
    }
    return true;
}

std::optional<std::uint8_t> QtSerialDevice::modemStatus() {
    if (!port_.isOpen() || linesUnavailable_) return std::nullopt;
    port_.clearError();
    const QSerialPort::PinoutSignals lines = port_.pinoutSignals();
    if (port_.error() == QSerialPort::NoError) return ToStatusByte(lines);
    // A device without modem lines says so on every read: ask it once per open, not each time.
    if (!lost_) linesUnavailable_ = true;
    port_.clearError();
    return std::nullopt;
}

bool QtSerialDevice::isLost() const {
    return lost_;
}

std::string QtSerialDevice::errorText() const {
    return errorText_;
}

void QtSerialDevice::setLineChangeHandler(std::function<void()> handler) {
    lineChangeHandler_ = std::move(handler);
}

// A hang-up shows on a pseudo-terminal as reads of nothing, reported as read errors with stale
// words, again and again; on a USB adapter as resource errors. Either way the device is gone.
void QtSerialDevice::onError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || releasing_ || lost_ || !port_.isOpen()) return;
    rememberError();
    if (error != QSerialPort::ResourceError && !hasHungUp()) return;
    // Inside write() Qt is still working on the port: let write() close it once Qt returns.
    if (writing_) {
        lossSeen_ = true;
        return;
    }
    becomeLost();
}

bool QtSerialDevice::hasHungUp() const {
    if (!port_.isOpen()) return false;
    pollfd watch{static_cast<int>(port_.handle()), 0, 0};
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QtSerialDevice::becomeLost() {
    lost_ = true;
    lossSeen_ = false;
    release();
    // The port learns of it from the event loop, like any change on the lines.
    QMetaObject::invokeMethod(
        &port_,
        [this] {
            if (lineChangeHandler_) lineChangeHandler_();
        },
        Qt::QueuedConnection);
}

void QtSerialDevice::release() {
    releasing_ = true;
    stopLineWatcher();
    if (port_.isOpen()) port_.close();
    port_.clearError();
    releasing_ = false;
}

void QtSerialDevice::startLineWatcher() {
    lineWatcher_.start(static_cast<int>(port_.handle()),
                       [this](LineWatcher::Event event) { watcherNews_.Post(event); });
}

void QtSerialDevice::stopLineWatcher() {
    lineWatcher_.stop();
    watcherNews_.Discard();
}

void QtSerialDevice::onWatcherEvent(LineWatcher::Event event) {
    if (!port_.isOpen() || lost_) return;
    if (event == LineWatcher::Event::Failed) {
        // The driver no longer answers about the lines: the device has gone.
        errorText_ = "the device stopped answering";
        becomeLost();
        return;
    }
    if (lineChangeHandler_) lineChangeHandler_();
}

void QtSerialDevice::dropInput() {
    if (port_.bytesAvailable() > 0) port_.skip(port_.bytesAvailable());
}

void QtSerialDevice::rememberError() {
    errorText_ = port_.errorString().toStdString();
}

std::unique_ptr<SerialDevice> MakeSystemSerialDevice() {
    return std::make_unique<QtSerialDevice>();
}

}  // namespace serial
