// The list of serial devices as the setup window builds it, for 20 USB adapters: each a
// pseudo-terminal with udev's by-id and by-path links to it in a folder of the bench's own,
// looked at, merged and named. Beside it, its floor: Qt SerialPort's own listing alone.
//   device_list_bench [rounds]
// prints list_median_ms, list_worst_ms, ports_median_ms and devices (the rows the list had).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/DeviceMerge.h"
#include "devices/DeviceScan.h"
#include "tools/Pty.h"

namespace {

constexpr int kAdapters = 20;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work>
std::vector<double> Times(int rounds, Work work) {
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int rounds =
        argc > 1 ? std::max(1, static_cast<int>(std::strtol(argv[1], nullptr, 10))) : 30;
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    // No port entries: the settings folder is the bench's own.
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()).constData(), 1);
    const std::string serial = folder.path().toStdString() + "/serial";
    std::filesystem::create_directories(serial + "/by-id");
    std::filesystem::create_directories(serial + "/by-path");
    std::vector<std::unique_ptr<testing::Pty>> adapters;
    for (int n = 0; n < kAdapters; ++n) {
        auto& line = adapters.emplace_back(std::make_unique<testing::Pty>());
        if (!line->ok()) return 1;
        const std::filesystem::path id = std::to_string(n);
        std::filesystem::path byId = serial + "/by-id/usb-FTDI_FT232R_USB_UART_A";
        byId += id;
        byId += "-if00-port0";
        std::filesystem::path byPath = serial + "/by-path/pci-0000:00:14.0-usb-0:";
        byPath += id;
        byPath += ":1.0-port0";
        std::filesystem::create_symlink(line->slavePath(), byId);
        std::filesystem::create_symlink(line->slavePath(), byPath);
    }

    std::size_t rows = 0;
    std::size_t labelled = 0;
    const auto build = [&] {
        const std::vector<devices::Device> list =
            devices::MergeDevices(devices::ObserveDevices(serial));
        rows = list.size();
        for (const devices::Device& device : list) labelled += devices::DeviceLabel(device).size();
    };
    build();  // once first, so that every measured round finds the system's caches warm
    const std::vector<double> list = Times(rounds, build);
    const std::vector<double> ports =
        Times(rounds, [&] { labelled += QSerialPortInfo::availablePorts().size(); });

    std::printf("list_median_ms=%.3f\nlist_worst_ms=%.3f\nports_median_ms=%.3f\ndevices=%zu\n",
                Median(list), *std::max_element(list.begin(), list.end()), Median(ports), rows);
    return labelled > 0 && rows >= kAdapters ? 0 : 1;
}
