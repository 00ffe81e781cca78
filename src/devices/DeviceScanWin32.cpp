#include <windows.h>
// After windows.h, which they rest on.
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <array>

#include "core/Win32Text.h"
#include "devices/DeviceScan.h"

namespace devices {
namespace {

constexpr DWORD kMostChars = 256;

std::string Property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    std::array<wchar_t, kMostChars> text{};
    if (!SetupDiGetDeviceRegistryPropertyW(
            set, &device, property, nullptr, reinterpret_cast<BYTE*>(text.data()),
            static_cast<DWORD>(sizeof(text) - sizeof(wchar_t)), nullptr))
        return {};
    return core::Utf8(text.data());
}

std::string PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return {};
    std::array<wchar_t, kMostChars> text{};
    DWORD size = static_cast<DWORD>(sizeof(text) - sizeof(wchar_t));
    DWORD type = 0;
    const LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                         reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    return core::Utf8(text.data());
}

// The system's name without the COM number it ends in: "USB Serial Port (COM3)" gives
// "USB Serial Port", since the list adds the number itself.
std::string WithoutPort(std::string name, const std::string& port) {
    const std::string suffix = " (" + port + ")";
    if (name.ends_with(suffix)) name.erase(name.size() - suffix.size());
    return name;
}

// The ports of the system's port class, with their names.
void PortsOfTheClass(std::vector<SystemPort>& ports) {
    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        SystemPort port;
        port.path = PortName(set, device);
        if (!port.path.starts_with("COM")) continue;
        port.product = WithoutPort(Property(set, device, SPDRP_FRIENDLYNAME), port.path);
        if (port.product.empty()) port.product = Property(set, device, SPDRP_DEVICEDESC);
        ports.push_back(std::move(port));
    }
    SetupDiDestroyDeviceInfoList(set);
}

// The ports the system's serial map holds that the port class does not (Wine's, a driver
// without a class entry), which have no name of their own.
void PortsOfTheSerialMap(std::vector<SystemPort>& ports) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        std::array<wchar_t, kMostChars> name{};
        std::array<wchar_t, kMostChars> value{};
        DWORD nameSize = kMostChars - 1;
        DWORD valueSize = static_cast<DWORD>(sizeof(value) - sizeof(wchar_t));
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(value.data()), &valueSize) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ) continue;
        const std::string path = core::Utf8(value.data());
        const bool known = std::any_of(ports.begin(), ports.end(),
                                       [&](const SystemPort& port) { return port.path == path; });
        if (known || !path.starts_with("COM")) continue;
        SystemPort port;
        port.path = path;
        port.product = "Serial port";
        ports.push_back(std::move(port));
    }
    RegCloseKey(key);
}

}  // namespace

Observation ObserveDevices(const std::string&) {
    Observation seen;
    PortsOfTheClass(seen.ports);
    PortsOfTheSerialMap(seen.ports);
    return seen;
}

}  // namespace devices
