// The floor the panel's start-up, memory and idle load are measured against: the least a Qt
// Widgets program with the main window's controls costs (FloorWindow.h).
//
// Built a second time as quarnel_floor_parts, which makes a serial port as the panel does at
// every start (so Qt SerialPort is loaded as for the panel; Qt Network comes only with the
// remote-control listener, when it is switched on), and adds what else the panel does on top of
// the floor, each part on request, to tell what each one costs:
//   quarnel_floor_parts [icon] [font] [serial] [settings] [setup]
//     icon      the panel's window icon (its PNGs)
//     font      the panel's font on the controls (Liberation Sans, bold, 11 pixels)
//     serial    port 1 opened as the panel opens it ($XDG_CONFIG_HOME/.../ports/com1)
//     settings  five reads of the settings file, one per settings block of the start-up
//     setup     a second, hidden window with the setup window's lists (the panel's list boxes,
//               whose views wait for the window to open), buttons and labels
#include <QApplication>

#include "FloorWindow.h"

#ifdef QUARNEL_FLOOR_PARTS
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSettings>

#include "platform/Controls.h"
#include "resources/ProgramIcon.h"
#endif

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    floor_window::Build(window);
#ifdef QUARNEL_FLOOR_PARTS
    const QStringList parts = QApplication::arguments().mid(1);
    if (parts.contains("icon")) window.setWindowIcon(ProgramIcon());
    if (parts.contains("font")) {
        QFont font;
        font.setFamilies({"Liberation Sans", "Arial", "Helvetica", "sans-serif"});
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(11);
        font.setBold(true);
        window.centralWidget()->setFont(font);
    }
    if (parts.contains("settings")) {
        for (int block = 0; block < 5; ++block) {
            QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Kavro Programs",
                            "Quarnel");
            store.setFallbacksEnabled(false);
            store.value("Startup/Mode");
        }
    }
    QMainWindow setup;
    if (parts.contains("setup")) {
        auto* client = new QWidget(&setup);
        setup.setCentralWidget(client);
        if (parts.contains("icon")) setup.setWindowIcon(ProgramIcon());
        const QStringList lists[] = {
            {"2", "4", "8", "16", "32"},
            {"1", "5", "10", "20", "50", "100"},
            {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}};
        for (int row = 0; row < 3; ++row) {
            new platform::TListBox(client, {24, 40 + 56 * row, 49, 17}, lists[row]);
            floor_window::Place(new QLabel("Step:", client), {16, 16 + 56 * row, 76, 13});
        }
        floor_window::Place(new QPushButton("Save", client), {128, 104, 57, 25});
        floor_window::Place(new QPushButton("Cancel", client), {128, 144, 57, 25});
        floor_window::AddRadioGroup(client, {128, 24, 89, 57}, "Click Tuning", {"Off", "On"}, 1);
    }
    QSerialPort port;
    if (parts.contains("serial")) {
        const QString entry =
            qEnvironmentVariable("XDG_CONFIG_HOME") + "/Kavro Programs/Quarnel/ports/com1";
        port.setPortName(QFileInfo(entry).canonicalFilePath());
        port.setBaudRate(QSerialPort::Baud9600);
        if (port.open(QIODevice::ReadWrite)) {
            port.setDataTerminalReady(true);
            port.setRequestToSend(true);
        } else {
            qWarning("quarnel_floor_parts: port 1 did not open");
        }
    }
#endif
    window.show();
    return QApplication::exec();
}
