// Renders the README's pictures: the main window, the setup window, the Memories window, the
// Schedule window and the About box, made by the panel's own code and grabbed with
// QWidget::grab(). Run under a display (tools/render-screenshots uses Xvfb).
//   quarnel-screenshots <folder>   writes quarnel-main.png, quarnel-setup.png,
//                                  quarnel-memories.png, quarnel-schedule.png, quarnel-about.png
//
// The panel runs on a throwaway settings folder whose port 1 names a pseudo-terminal, so it opens
// no serial device of the machine and finds no stored settings; its memories are a short list
// written there, its schedule a few rows in EiBi's shapes, shown tuned to 6070 kHz at 17:30 UTC
// on a Monday of the A25 season. In a /dev of its own (tools/render-screenshots runs it through
// tests/tools/with-private-dev) two USB adapters are played by pseudo-terminals with udev's
// by-id and by-path links, and port 1 is the first of them, as the setup window would make it.
#include <stdlib.h>
#include <sys/mount.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "main-window/Quarnel_1.h"
#include "memories-window/MemoriesWindow.h"
#include "memories/Memory.h"
#include "memories/ModeMapping.h"
#include "platform/Application.h"
#include "schedule-window/ScheduleWindow.h"
#include "schedule/Calendar.h"
#include "setup-window/Quarnel_2.h"
#include "tools/Pty.h"

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "quarnel-screenshots: %s\n", qPrintable(message));
    return 1;
}

// The window as the panel draws it, after the events that lay it out and paint it.
bool Save(QWidget* widget, const QString& path) {
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    if (picture.isNull() || !picture.save(path, "PNG")) return false;
    std::printf("%s  %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

// A few channels of the kinds a listener keeps, each with its mode's normal filter.
bool WriteMemories(const QString& path) {
    struct Channel {
        const char* name;
        std::int32_t hz;
        int mode;  // LSB, USB, AM, CW, NFM, WFM
        bool skip;
        const char* comment;
    };
    const Channel channels[] = {
        {"Marine 16", 156800000, 4, false, "Distress, safety and calling"},
        {"Marine 67", 156375000, 4, false, "Small craft safety"},
        {"Tower", 118700000, 2, false, "Airport tower"},
        {"World Service", 9410000, 2, false, "Shortwave broadcast, evenings"},
        {"40 m net", 7150000, 0, false, "Sunday morning net"},
        {"Beacons 20 m", 14100000, 3, true, "International beacon project"},
        {"Weather", 162550000, 4, false, "Weather broadcast"},
        {"Local FM", 98100000, 5, true, ""},
    };
    std::vector<memories::Memory> rows;
    for (const Channel& channel : channels) {
        memories::Memory memory;
        memory.location = static_cast<int>(rows.size()) + 1;
        memory.name = channel.name;
        memory.hz = channel.hz;
        memory.mode = channel.mode;
        memory.filter = memories::NormalFilter(channel.mode);
        memory.skip = channel.skip;
        memory.comment = channel.comment;
        rows.push_back(std::move(memory));
    }
    const std::string bytes = memories::WriteListFile(rows);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// A few rows of a season's schedule, as EiBi writes them (ISO-8859-1, CR LF).
bool WriteSchedule(const QString& path) {
    const char* const header =
        "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
        "Start:60;Stop:60;";
    const char* const rows[] = {
        "5025;0000-2400;;CUB;R. Rebelde;S;CUB;;1;;",
        "6070;0000-2400;;CAN;CFRX Toronto, CFRB 1010;E;NAm;t;1;;[0425]",
        "6070;0000-2400;;D;Channel 292;D,E;Eu;r;1;;[0425]",
        "6070;1705-1805;;J;Shiokaze;J;KRE;y;1;;",
        "6070;0900-1300;;KRE;Voice of Korea;J;J;k;1;;[0423]",
        "7490;1600-1900;Mo-Fr;USA;WRMI Radio Miami Int.;E;NAm;;1;;",
        "9585;1730-1800;135;CLA;Dimtse Radio Erena;A;ERI;/UAE;1;;",
        "11650;1700-1800;;CHN;China Radio Int.;E;EAf;ka;1;;",
        "13580;1700-1800;;CHN;China Radio Int.;F;WAf;k;1;;",
        "15190;1700-1900;;GNE;R. Africa;E;WAf;;1;;",
        "873;2000-2200;irr;HNG;Nemzetis\351gi R\341di\363;D;HNG;lh;2;;[1018]",
    };
    QByteArray bytes = QByteArray(header) + "\r\n";
    for (const char* row : rows) bytes += QByteArray(row) + "\r\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A USB adapter played by a pseudo-terminal bound at /dev/<kernel name>, with its by-id and
// by-path links; the by-id name, or empty when it cannot be played.
std::string PlayAdapter(const testing::Pty& line, const std::string& kernelName,
                        const std::string& byId, const std::string& byPath) {
    const std::string node = "/dev/" + kernelName;
    std::ofstream(node).flush();
    if (::mount(line.slavePath().c_str(), node.c_str(), nullptr, MS_BIND, nullptr) != 0) return {};
    std::error_code error;
    std::filesystem::create_directories("/dev/serial/by-id", error);
    std::filesystem::create_directories("/dev/serial/by-path", error);
    std::filesystem::create_symlink("../../" + kernelName, "/dev/serial/by-id/" + byId, error);
    std::filesystem::create_symlink("../../" + kernelName, "/dev/serial/by-path/" + byPath, error);
    return error ? std::string() : "/dev/serial/by-id/" + byId;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) return Fail("usage: quarnel-screenshots <folder>");
    const QString folder = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir config;
    if (!config.isValid()) return Fail("cannot make a settings folder");
    const testing::Pty pty;
    if (!pty.ok()) return Fail("cannot open a pseudo-terminal");
    QString terminal = QString::fromStdString(pty.slavePath());
    const testing::Pty other;
    if (qEnvironmentVariable("QUARNEL_PRIVATE_DEV") == "/dev") {
        const std::string adapter =
            PlayAdapter(pty, "ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                        "pci-0000:00:14.0-usb-0:1.2:1.0-port0");
        if (adapter.empty() || !other.ok() ||
            PlayAdapter(other, "ttyUSB1",
                        "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0",
                        "pci-0000:00:14.0-usb-0:4:1.0-port0")
                .empty())
            return Fail("cannot play the USB adapters");
        terminal = QString::fromStdString(adapter);
    }
    const QString ports = config.path() + "/Kavro Programs/Quarnel/ports";
    if (!QDir().mkpath(ports)) return Fail("cannot make " + ports);
    if (!QFile::link(terminal, ports + "/com1")) return Fail("cannot link port 1");
    if (!WriteMemories(config.path() + "/Kavro Programs/Quarnel/memories.csv"))
        return Fail("cannot write the memories");
    if (!WriteSchedule(config.path() + "/Kavro Programs/Quarnel/schedule.csv"))
        return Fail("cannot write the schedule");
    // The local time beside UTC is the same on every machine that draws the pictures.
    ::setenv("TZ", "Europe/Berlin", 1);
    // Before anything reads it: the panel's settings and ports come from here only.
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);

    QApplication toolkit(argc, argv);
    QStringList errors;
    platform::Application().SetDialogHook(
        [&](const QString&, const QString& text, platform::TMsgDlgType) { errors << text; });
    platform::Application().CreateForm(Quarnel);
    platform::Application().CreateForm(Quarnel2);
    Quarnel->SetVisible(true);
    if (!errors.isEmpty()) return Fail("the panel reported: " + errors.join("; "));
    platform::Application().SetDialogHook({});  // the About box is a real one

    int status = 0;
    QTimer::singleShot(300, [&] {
        if (!Save(Quarnel, folder + "/quarnel-main.png")) status = 1;
        Quarnel->Setup1Click(nullptr);
        QTimer::singleShot(300, [&] {
            if (!Save(Quarnel2, folder + "/quarnel-setup.png")) status = 1;
            Quarnel2->SetVisible(false);
            Quarnel->Memories1Click(nullptr);
            Quarnel->MemoriesWindow()->resize(820, 370);
            QTimer::singleShot(300, [&] {
                TMemoriesWindow* memories = Quarnel->MemoriesWindow();
                if (!Save(memories, folder + "/quarnel-memories.png")) status = 1;
                memories->close();
                Quarnel->Model().Tune(6070000);
                Quarnel->Schedule1Click(nullptr);
                TScheduleWindow* schedule = Quarnel->ScheduleWindow();
                const schedule::Moment moment = schedule::MomentOf(2025, 4, 7, 17, 30);
                schedule->Clock = [moment] {
                    return std::chrono::system_clock::time_point(moment.day.time_since_epoch()) +
                           std::chrono::minutes(moment.minute);
                };
                schedule->ShowMinute();
                schedule->resize(1000, 430);
                QApplication::processEvents();
                if (!Save(schedule, folder + "/quarnel-schedule.png")) status = 1;
                schedule->close();
                // The About box is modal: grab it from inside its own event loop, then close it.
                QTimer::singleShot(300, [&] {
                    QWidget* box = QApplication::activeModalWidget();
                    if (!box || !Save(box, folder + "/quarnel-about.png")) status = 1;
                    if (box) box->close();
                });
                Quarnel->About1Click(nullptr);
                toolkit.quit();
            });
        });
    });
    toolkit.exec();
    platform::Application().DestroyForms();
    if (status != 0) return Fail("a picture could not be made");
    return 0;
}
