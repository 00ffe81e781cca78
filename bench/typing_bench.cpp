// Typing into the frequency box as the text grows, the panel's entry box beside a plain
// QLineEdit with the same text.
//
//   typing_bench [lengths...]     (default: 1000 2500 5000 10000)
//
// For each length:
// 1. Key by key: the box is emptied and that many digits are typed into it one key event at a
//    time; the figure is the CPU time of the last 500 keys, per key. Each change lays out the
//    box's whole text (the toolkit's own line edit does so too, and is the floor), so this grows
//    with the length in both; the panel's own part of a key is the difference.
// 2. A backlog: that many digits handed over as one batch of the window system's input (a
//    program typing, or typing behind a busy panel), the panel with its input gate; the figure
//    is the wall time from the hand-over to the box holding every digit. Floor: the same batch
//    into the plain line edit, without the gate.
//
// The panel runs on the offscreen platform on the in-memory serial device, with its settings in
// a throwaway folder; typing sends nothing. Prints name=value lines (microseconds per key,
// milliseconds for a backlog) and asserts nothing; exits 1 when the panel did not behave (an
// error box, a text other than the one typed).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "PanelStart.h"
#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "platform/InputGate.h"
#include "serial/FakeSerialDevice.h"
#include "setup-window/Quarnel_2.h"

namespace {

bool faultSeen = false;

void Fault(const std::string& what) {
    std::fprintf(stderr, "typing_bench: %s\n", what.c_str());
    faultSeen = true;
}

constexpr int kTimedKeys = 500;

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One digit as the keyboard types it, press and release, straight to the box.
void TypeDigit(QWidget* box, int digit) {
    const auto key = static_cast<Qt::Key>(Qt::Key_0 + digit);
    const QString text(QChar(u'0' + digit));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
}

// Makes the box's window the active one, the box focused and empty.
void Focus(QLineEdit* box) {
    box->window()->show();
    box->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(box->window())) Fault("the box's window did not activate");
    box->setFocus();
    box->clear();
}

// Types `length` digits into the emptied box; the microseconds of CPU per key of the last ones.
double PerKeyUs(QLineEdit* box, int length) {
    Focus(box);
    const int untimed = std::max(0, length - kTimedKeys);
    for (int i = 0; i < untimed; ++i) TypeDigit(box, i % 10);
    const double started = CpuSeconds();
    for (int i = untimed; i < length; ++i) TypeDigit(box, i % 10);
    const double spent = CpuSeconds() - started;
    QApplication::processEvents();
    if (box->text().size() != length) Fault("the box holds another text than the one typed");
    return spent * 1e6 / (length - untimed);
}

// Hands `length` digits to the box's window as one batch of the window system's input; the
// milliseconds until the box holds them all.
double BacklogMs(QLineEdit* box, int length) {
    Focus(box);
    QWindow* window = box->window()->windowHandle();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < length; ++i) {
        const QString text(QChar(u'0' + i % 10));
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_0 + i % 10, {}, text);
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_0 + i % 10, {}, text);
    }
    if (!QTest::qWaitFor([&] { return box->text().size() == length; }, 600000))
        Fault("the backlog did not arrive whole");
    return static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> lengths;
    for (int i = 1; i < argc; ++i) lengths.push_back(std::max(1, bench::NumberOr(argv[i], 1000)));
    if (lengths.empty()) lengths = {1000, 2500, 5000, 10000};

    QTemporaryDir config;
    bench::UseOffscreenSettings(config);
    // The in-memory device writes nowhere, but port 1 still names a device, as a chosen one does.
    const QString device = config.filePath("device");
    QFile(device).open(QIODevice::WriteOnly);
    bench::LinkPorts(config.path(), device.toStdString());
    QApplication application(argc, argv);

    platform::Application().SetDialogHook(
        [](const QString& title, const QString& text, platform::TMsgDlgType) {
            Fault("box \"" + title.toStdString() + "\": " + text.toStdString());
        });
    platform::Application().CreateForm(
        Quarnel, [] { return new TQuarnel(std::make_unique<serial::FakeSerialDevice>()); });
    platform::Application().CreateForm(Quarnel2);
    Quarnel->SetVisible(true);
    QApplication::processEvents();

    // The floor: a plain line edit of the same size and font in a window of its own.
    QWidget floorWindow;
    auto* floor = new QLineEdit(&floorWindow);
    floor->setGeometry(Quarnel->Edit1->geometry());
    floor->setFont(Quarnel->Edit1->font());
    floor->setMaxLength(Quarnel->Edit1->maxLength());

    for (const int length : lengths) {
        const double panelKey = PerKeyUs(Quarnel->Edit1, length);
        const double floorKey = PerKeyUs(floor, length);
        std::optional<platform::TInputGate> gate(std::in_place);
        const double panelBacklog = BacklogMs(Quarnel->Edit1, length);
        gate.reset();
        const double floorBacklog = BacklogMs(floor, length);
        floorWindow.hide();
        std::printf(
            "typing_%d_key_us=%.2f\ntyping_%d_floor_key_us=%.2f\n"
            "typing_backlog_%d_ms=%.1f\ntyping_backlog_%d_floor_ms=%.1f\n",
            length, panelKey, length, floorKey, length, panelBacklog, length, floorBacklog);
    }
    platform::Application().DestroyForms();
    return faultSeen ? 1 : 0;
}
