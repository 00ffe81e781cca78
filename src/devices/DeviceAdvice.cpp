#include "devices/DeviceAdvice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "devices/DeviceMerge.h"
#include "devices/DeviceNames.h"

namespace devices {
namespace {

struct Chip {
    std::uint16_t vendorId;
    std::uint16_t productId;
    const char* name;
    const char* byIdMark;  // how udev's by-id name shows it when the chip has no strings of its own
};

// The USB-serial chips that brltty's udev rules claim for Braille displays.
constexpr std::array kBrailleLookalikes{
    Chip{0x1a86, 0x7523, "CH340", "usb-1a86_"},
    Chip{0x10c4, 0xea60, "CP210x", "CP210"},
    Chip{0x0403, 0x6001, "FT232R", "FT232R"},
};

std::string Hex4(std::uint16_t value) {
    std::array<char, 5> text{};
    std::snprintf(text.data(), text.size(), "%04x", value);
    return text.data();
}

const Chip* ChipOf(const Device& device) {
    for (const Chip& chip : kBrailleLookalikes) {
        if (device.vendorId && device.productId) {
            if (*device.vendorId == chip.vendorId && *device.productId == chip.productId)
                return &chip;
        } else if (BaseName(device.byId).find(chip.byIdMark) != std::string::npos) {
            return &chip;
        }
    }
    return nullptr;
}

// Whether a name may stand in a udev rule the user is told to write as root: only the characters
// udev itself leaves in its names, so that no device's name can add a rule of its own.
bool PlainForUdev(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("#+-.:=@_").find(c) != std::string_view::npos;
    });
}

// The udev match that names this one device: its by-id identity, else its USB ids, else its
// kernel name.
std::string UdevMatch(const Device& device) {
    if (const std::string serial = ByIdSerial(device.byId); PlainForUdev(serial))
        return "ENV{ID_SERIAL}==\"" + serial + "\"";
    if (device.vendorId && device.productId) {
        return "ATTRS{idVendor}==\"" + Hex4(*device.vendorId) + "\", ATTRS{idProduct}==\"" +
               Hex4(*device.productId) + "\"";
    }
    const std::string kernel = BaseName(device.kernelPath);
    return "KERNEL==\"" + (PlainForUdev(kernel) ? kernel : std::string("?")) + "\"";
}

}  // namespace

std::string BrailleLookalikeChip(const Device& device) {
    const Chip* chip = ChipOf(device);
    return chip ? chip->name : std::string();
}

std::string BrlttyAdvice(const Device& device, const std::string& chip) {
    std::string ids = "its ids";
    for (const Chip& known : kBrailleLookalikes) {
        if (chip == known.name) ids = Hex4(known.vendorId) + " and " + Hex4(known.productId);
    }
    return DeviceLabel(device) +
           " vanished: brltty, the Braille display service running here, "
           "takes " +
           chip +
           " adapters for Braille displays as they are plugged in.\n"
           "To keep brltty off it, copy /usr/lib/udev/rules.d/85-brltty.rules to "
           "/etc/udev/rules.d/, delete the lines with " +
           ids + " there, run sudo udevadm control --reload and plug the adapter in again";
}

bool ModemManagerMayProbe(const Device& device) {
    return BaseName(device.kernelPath).starts_with("ttyACM");
}

std::string ModemManagerAdvice(const Device& device) {
    return "ModemManager, running here, may send AT commands to " + DeviceLabel(device) +
           " when it appears.\nTo mark it as ignored, put this line in "
           "/etc/udev/rules.d/99-quarnel.rules: " +
           UdevMatch(device) +
           ", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\nthen run sudo udevadm control --reload and plug it "
           "in again";
}

}  // namespace devices
