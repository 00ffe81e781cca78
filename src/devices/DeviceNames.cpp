/*
 * Cuts names and paths as plain text and never looks at the file system, so the names of an
 * unplugged device work too. The by-id and by-path functions go through BaseName first and so take
 * a full path or a bare name. ByIdSerial keeps the underscores that ByIdTitle turns into spaces.
 */
#include "devices/DeviceNames.h"

#include <algorithm>

namespace devices {
namespace {

constexpr const char* kDevFolder = "/dev/";

// The part of a by-id name between its bus ("usb-") and its interface ("-if00-port0").
std::string ByIdMiddle(const std::string& name) {
    const std::size_t bus = name.find('-');
    if (bus == std::string::npos) return {};
    std::string middle = name.substr(bus + 1);
    // The last "-if" is the one cut at, so an earlier "-if" inside the product's own name stays.
    if (const std::size_t interface = middle.rfind("-if"); interface != std::string::npos)
        middle.erase(interface);
    return middle;
}

}  // namespace

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ByIdTitle(const std::string& byIdName) {
    std::string title = ByIdMiddle(BaseName(byIdName));
    // Without a '-' there is no middle part, and the bare name serves as the title.
    if (title.empty()) return BaseName(byIdName);
    std::replace(title.begin(), title.end(), '_', ' ');
    return title;
}

std::string ByIdSerial(const std::string& byIdName) {
    return ByIdMiddle(BaseName(byIdName));
}

std::string UsbSocket(const std::string& byPathName) {
    const std::string name = BaseName(byPathName);
    // "-usb-0:1.2:1.0" or, from newer udev, "-usbv2-0:1.2:1.0": bus, hub ports, interface.
    std::size_t usb = name.find("-usb-");
    if (usb == std::string::npos) usb = name.find("-usbv");
    if (usb == std::string::npos) return {};
    // The search starts at the USB part because the PCI address before it has colons too: in
    // "pci-0000:00:14.0-usb-0:1.2:1.0-port0" the first colon found follows bus 0, the second ends
    // "1.2".
    const std::size_t first = name.find(':', usb);
    if (first == std::string::npos) return {};
    const std::size_t second = name.find(':', first + 1);
    if (second == std::string::npos) return {};
    return name.substr(first + 1, second - first - 1);
}

std::string KernelName(const std::string& path) {
    if (path.starts_with(kDevFolder))
        return path.substr(std::char_traits<char>::length(kDevFolder));
    return path;
}

}  // namespace devices
