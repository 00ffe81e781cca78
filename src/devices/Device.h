#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devices {

// One serial port as the system's port enumeration reports it (Qt SerialPort on Linux, the
// system's port class on Windows).
struct SystemPort {
    std::string path;  // "/dev/ttyUSB0", "COM3"
    std::string maker;
    std::string product;  // the product's own name, or the system's description of the port
    std::string serialNumber;
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
};

// A name that leads to a device: a link in /dev/serial/by-id or /dev/serial/by-path, or a port
// entry the user or the setup window made.
struct NameLink {
    std::string path;    // the link itself
    std::string target;  // where it points, as written (made absolute); empty for a plain file
    std::string device;  // the device it leads to now; empty when nothing is there
};

// A port entry: the name that port `port` uses.
struct PortEntry {
    std::uint16_t port = 0;
    NameLink name;
};

// What one look at the system found, the input of MergeDevices.
struct Observation {
    std::vector<SystemPort> ports;
    std::vector<NameLink> byId;
    std::vector<NameLink> byPath;
    std::vector<PortEntry> entries;
};

// One device, its names merged: what the list shows a person and what an entry links to.
struct Device {
    // The name to keep it by: its by-id name where it has one, else its by-path name, else its
    // kernel path. A port entry links to it, so a replug under another kernel name is the same
    // device.
    std::string stableName;
    std::string kernelPath;  // "/dev/ttyUSB0"; the last known one, or empty, when absent
    std::string byId;
    std::string byPath;
    std::string maker;
    std::string product;
    std::string serialNumber;
    std::string usbSocket;  // "1.2": the hub ports from the computer to the socket
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
    bool present = false;
    std::vector<std::uint16_t> ports;  // the port numbers whose entry names it

    bool operator==(const Device&) const = default;
};

}  // namespace devices
