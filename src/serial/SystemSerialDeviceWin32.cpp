#include "serial/SystemSerialDeviceWin32.h"

#include <windows.h>

#include <QMetaObject>

#include "core/Win32Text.h"
#include "serial/SystemSerialDevice.h"

namespace serial {
namespace {

constexpr DWORD kQueueBytes = 4096;
// A write of n bytes may take kWriteTimeoutMs plus kWriteMsPerByte for each byte (one byte takes
// about 1.04 ms at 9600 baud); a device that takes none meanwhile refuses them.
constexpr DWORD kWriteTimeoutMs = 1000;
constexpr DWORD kWriteMsPerByte = 2;

OpenResult OpenFailure(DWORD error) {
    OpenResult result;
    result.detail = core::SystemMessage(error);
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            result.error = OpenError::NotFound;
            break;
        case ERROR_ACCESS_DENIED:
            // A COM port is opened not shared: another program holds it.
            result.error = OpenError::Busy;
            break;
        default:
            result.error = OpenError::Other;
            break;
    }
    return result;
}

// Whether the settings that carry the commands are in force: speed and character format.
bool LineSettingsInForce(HANDLE handle) {
    DCB line{};
    line.DCBlength = sizeof(line);
    return ::GetCommState(handle, &line) && line.BaudRate == CBR_9600 && line.ByteSize == 8 &&
           line.Parity == NOPARITY && line.StopBits == ONESTOPBIT;
}

bool HasModemLines(HANDLE handle) {
    DWORD lines = 0;
    return ::GetCommModemStatus(handle, &lines) != 0;
}

}  // namespace

Win32SerialDevice::~Win32SerialDevice() {
    close();
}

OpenResult Win32SerialDevice::open(const std::string& path) {
    if (handle_) close();
    lost_ = false;
    linesUnavailable_ = false;

    const HANDLE handle = ::CreateFileW(core::Utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        errorText_ = core::SystemMessage(error);
        return OpenFailure(error);
    }
    handle_ = handle;
    writeDone_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD error = writeDone_ ? configure() : ::GetLastError();
    if (error != 0) {
        errorText_ = core::SystemMessage(error);
        release();
        OpenResult result;
        result.error = OpenError::Other;
        result.detail = errorText_;
        return result;
    }
    lineWatcher_.start(handle_, [this](LineEvent event) { watcherNews_.Post(event); });
    return {};
}

unsigned long Win32SerialDevice::configure() {
    // Only a recommendation to the driver, which may buffer as it likes.
    ::SetupComm(handle_, kQueueBytes, kQueueBytes);

    DCB line{};
    line.DCBlength = sizeof(line);
    if (!::GetCommState(handle_, &line)) return ::GetLastError();
    line.BaudRate = CBR_9600;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;  // raised while open, no flow control
    line.fDsrSensitivity = FALSE;
    line.fTXContinueOnXoff = TRUE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    line.fRtsControl = RTS_CONTROL_ENABLE;  // likewise
    line.fAbortOnError = FALSE;
    if (!::SetCommState(handle_, &line)) {
        const DWORD error = ::GetLastError();
        // A device without modem lines (a pseudo-terminal behind a COM port under Wine) cannot
        // raise DTR and RTS; that is no reason to refuse the link once the line settings that
        // carry the commands are in force.
        if (HasModemLines(handle_) || !LineSettingsInForce(handle_)) return error;
    }

    // Reads return at once with what is there (nothing is read); writes end within their limit.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutMultiplier = kWriteMsPerByte;
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    if (!::SetCommTimeouts(handle_, &timeouts)) return ::GetLastError();
    return 0;
}

void Win32SerialDevice::close() {
    if (!handle_) return;
    release();
}

bool Win32SerialDevice::isOpen() const {
    return handle_ != nullptr;
}

// The overlapped write is waited for: it ends once the driver has taken every byte, or when the
// write's time limit is up.
bool Win32SerialDevice::write(const char* data, std::size_t size) {
    if (!handle_) {
        errorText_ = lost_ ? "the device is gone" : "the device is not open";
        return false;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = writeDone_;
    ::ResetEvent(writeDone_);
    DWORD written = 0;
    DWORD error = 0;
    if (!::WriteFile(handle_, data, static_cast<DWORD>(size), &written, &overlapped)) {
        error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            error =
                ::GetOverlappedResult(handle_, &overlapped, &written, TRUE) ? 0 : ::GetLastError();
        }
    } else if (!::GetOverlappedResult(handle_, &overlapped, &written, TRUE)) {
        error = ::GetLastError();
    }
    if (error != 0 && IsDeviceLoss(error)) {
        errorText_ = core::SystemMessage(error);
        becomeLost();
        return false;
    }
    if (error != 0 || written != size) {
        errorText_ =
            error != 0 ? core::SystemMessage(error)
                       : "the device took no bytes for " + std::to_string(kWriteTimeoutMs) + " ms";
        // What is left would otherwise go out at some later, unexpected moment.
        ::PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
        return false;
    }
    return true;
}

std::optional<std::uint8_t> Win32SerialDevice::modemStatus() {
    if (!handle_ || linesUnavailable_) return std::nullopt;
    DWORD lines = 0;
    if (::GetCommModemStatus(handle_, &lines)) {
        // MS_CTS_ON, MS_DSR_ON, MS_RING_ON and MS_RLSD_ON are the bits of ModemLine.
        return static_cast<std::uint8_t>(lines & (MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON));
    }
    // A device without modem lines says so on every read: ask it once per open, not each time.
    linesUnavailable_ = true;
    return std::nullopt;
}

bool Win32SerialDevice::isLost() const {
    return lost_;
}

std::string Win32SerialDevice::errorText() const {
    return errorText_;
}

void Win32SerialDevice::setLineChangeHandler(std::function<void()> handler) {
    lineChangeHandler_ = std::move(handler);
}

void Win32SerialDevice::becomeLost() {
    lost_ = true;
    release();
    // The port learns of it from the event loop, like any change on the lines.
    QMetaObject::invokeMethod(
        &watcherNews_,
        [this] {
            if (lineChangeHandler_) lineChangeHandler_();
        },
        Qt::QueuedConnection);
}

// Output not yet sent and pending input are discarded before the handle goes, unless the device
// has gone already.
void Win32SerialDevice::release() {
    lineWatcher_.stop();
    watcherNews_.Discard();
    if (!lost_) ::PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    ::CloseHandle(handle_);
    handle_ = nullptr;
    if (writeDone_) ::CloseHandle(writeDone_);
    writeDone_ = nullptr;
}

void Win32SerialDevice::onWatcherEvent(LineEvent event) {
    if (!handle_ || lost_) return;
    if (event == LineEvent::Failed) {
        errorText_ = "the device stopped answering";
        becomeLost();
        return;
    }
    if (lineChangeHandler_) lineChangeHandler_();
}

std::unique_ptr<SerialDevice> MakeSystemSerialDevice() {
    return std::make_unique<Win32SerialDevice>();
}

}  // namespace serial
