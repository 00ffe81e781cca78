#pragma once

#include <string>

namespace devices {

// What the system's stable names tell of a device, for the devices the port enumeration does not
// describe (one unplugged, a hand-made entry).

// The last part of a path: "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0".
std::string BaseName(const std::string& path);

// A by-id name as a person reads it: "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0" gives
// "FTDI FT232R USB UART A1B2C3" (maker, product and serial number as udev joined them).
std::string ByIdTitle(const std::string& byIdName);

// The device's identity inside a by-id name, as udev's ID_SERIAL holds it:
// "FTDI_FT232R_USB_UART_A1B2C3". Empty for a name of another shape.
std::string ByIdSerial(const std::string& byIdName);

// The USB socket a by-path name sits in, as the chain of hub ports from the computer:
// "pci-0000:00:14.0-usb-0:1.2:1.0-port0" gives "1.2". Empty for a name without one.
std::string UsbSocket(const std::string& byPathName);

// The kernel's name of a device node: "/dev/ttyUSB0" gives "ttyUSB0", "/dev/pts/3" "pts/3".
std::string KernelName(const std::string& path);

}  // namespace devices
