/*
 * Joins what one look at the system found into one record per device, and words a record for
 * display. MergeDevices feeds ports, by-id links, by-path links and port entries to a Merger,
 * which finds or creates the record for each by kernel path, or by name when the device is absent.
 * Done comes last, because the stable name depends on all the names gathered. DeviceLabel works
 * from a finished record alone.
 */
#include "devices/DeviceMerge.h"

#include <algorithm>
#include <cctype>

#include "devices/DeviceNames.h"

namespace devices {
namespace {

constexpr const char* kByIdFolder = "/dev/serial/by-id/";
constexpr const char* kByPathFolder = "/dev/serial/by-path/";

// Needs no presence: an absent device known by a by-id or by-path name still counts as USB.
bool IsUsb(const Device& device) {
    return !device.byId.empty() || !device.byPath.empty() || device.vendorId.has_value();
}

// Names in the order a person counts them: "ttyS2" before "ttyS10".
bool NaturalLess(const std::string& left, const std::string& right) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < left.size() && j < right.size()) {
        // The cast matters for bytes above 127, as isdigit is undefined for negative values other
        // than EOF.
        if (std::isdigit(static_cast<unsigned char>(left[i])) &&
            std::isdigit(static_cast<unsigned char>(right[j]))) {
            std::size_t endI = i;
            std::size_t endJ = j;
            while (endI < left.size() && std::isdigit(static_cast<unsigned char>(left[endI])))
                ++endI;
            while (endJ < right.size() && std::isdigit(static_cast<unsigned char>(right[endJ])))
                ++endJ;
            const std::string a = left.substr(i, endI - i);
            const std::string b = right.substr(j, endJ - j);
            // The shorter run of digits goes first, so "2" precedes "10", while runs of equal
            // length sort alike as text and as numbers. Nothing is converted, so a long run cannot
            // overflow. Leading zeros count towards the length: "9" precedes "02".
            if (a.size() != b.size()) return a.size() < b.size();
            if (a != b) return a < b;
            i = endI;
            j = endJ;
            continue;
        }
        if (left[i] != right[j]) return left[i] < right[j];
        ++i;
        ++j;
    }
    // At least one name is used up here; the one with nothing left goes first, and equal names
    // give false, as sorting requires.
    return left.size() - i < right.size() - j;
}

class Merger {
public:
    // The present device at a kernel path, made when first met.
    Device& At(const std::string& kernelPath) {
        // Absent records are passed over even when their kernel path matches. The reference
        // returned here, as from Absent, holds only until the next record is added, which may move
        // the list.
        const auto found = std::find_if(list_.begin(), list_.end(), [&](const Device& device) {
            return device.present && device.kernelPath == kernelPath;
        });
        if (found != list_.end()) return *found;
        Device& device = list_.emplace_back();
        device.kernelPath = kernelPath;
        device.present = true;
        return device;
    }

    // The absent device an entry's name leads to, by that name.
    Device& Absent(const std::string& name) {
        // Any of the three names may match, so two entries leading to the same absent name share
        // one record and both their ports land in it.
        const auto found = std::find_if(list_.begin(), list_.end(), [&](const Device& device) {
            return !device.present &&
                   (device.byId == name || device.byPath == name || device.kernelPath == name);
        });
        if (found != list_.end()) return *found;
        Device& device = list_.emplace_back();
        if (name.starts_with(kByIdFolder)) {
            device.byId = name;
        } else if (name.starts_with(kByPathFolder)) {
            device.byPath = name;
            device.usbSocket = UsbSocket(name);
        } else {
            device.kernelPath = name;
        }
        return device;
    }

    std::vector<Device> Done() && {
        // Stable names must be set before the sort below, which compares them.
        for (Device& device : list_) {
            device.stableName = !device.byId.empty()     ? device.byId
                                : !device.byPath.empty() ? device.byPath
                                                         : device.kernelPath;
            std::sort(device.ports.begin(), device.ports.end());
        }
        std::stable_sort(list_.begin(), list_.end(), [](const Device& a, const Device& b) {
            // In a mixed pair the USB device goes first; names decide only within the same kind.
            if (IsUsb(a) != IsUsb(b)) return IsUsb(a);
            return NaturalLess(a.stableName, b.stableName);
        });
        // A member is not moved by a plain return, so the move is spelled out; it leaves the
        // merger spent.
        return std::move(list_);
    }

private:
    std::vector<Device> list_;
};

void Note(std::string& text, const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += ", ";
    text += part;
}

// Falls back step by step: maker with product, product alone, the by-id name, maker alone, and
// last a wording drawn from the kernel name.
std::string Title(const Device& device) {
    if (!device.maker.empty() && !device.product.empty()) {
        // Many products name their maker already: "FTDI FT232R USB UART".
        if (device.product.starts_with(device.maker)) return device.product;
        return device.maker + " " + device.product;
    }
    if (!device.product.empty()) return device.product;
    if (!device.byId.empty()) return ByIdTitle(device.byId);
    if (!device.maker.empty()) return device.maker;
    std::string kernel = KernelName(device.kernelPath);
    if (kernel.starts_with("ttyS")) return "Built-in serial port";
    if (!device.byPath.empty()) return "USB serial device";
    return kernel;
}

}  // namespace

std::vector<Device> MergeDevices(const Observation& seen) {
    Merger merger;
    for (const SystemPort& port : seen.ports) {
        Device& device = merger.At(port.path);
        device.maker = port.maker;
        device.product = port.product;
        device.serialNumber = port.serialNumber;
        device.vendorId = port.vendorId;
        device.productId = port.productId;
    }
    for (const NameLink& link : seen.byId) {
        // If several links lead to one device, the last one seen stays.
        if (!link.device.empty()) merger.At(link.device).byId = link.path;
    }
    for (const NameLink& link : seen.byPath) {
        if (link.device.empty()) continue;
        Device& device = merger.At(link.device);
        device.byPath = link.path;
        device.usbSocket = UsbSocket(link.path);
    }
    for (const PortEntry& entry : seen.entries) {
        const NameLink& name = entry.name;
        // A name that leads nowhere now is filed under its target, or under the entry's own path
        // when it has no target.
        Device& device = !name.device.empty()
                             ? merger.At(name.device)
                             : merger.Absent(name.target.empty() ? name.path : name.target);
        device.ports.push_back(entry.port);
    }
    return std::move(merger).Done();
}

std::string DeviceLabel(const Device& device) {
    const std::string title = Title(device);
    // An empty serial number is skipped too: find returns 0 for an empty string, not npos.
    std::string details;
    // A serial number the title shows already (from the by-id name) is not repeated.
    if (title.find(device.serialNumber) == std::string::npos)
        Note(details, "serial " + device.serialNumber);
    if (!device.usbSocket.empty()) Note(details, "USB socket " + device.usbSocket);
    const std::string kernel = KernelName(device.kernelPath);
    if (!device.present) {
        Note(details, "absent");
    } else if (kernel != title) {
        // Left out when the title is already the kernel name, so that it is not shown twice.
        Note(details, kernel);
    }
    // An absent device titled T on socket 1.2, without a serial number, reads "T (USB socket 1.2,
    // absent)".
    return details.empty() ? title : title + " (" + details + ")";
}

}  // namespace devices
