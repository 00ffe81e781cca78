// The close with a large settings file, as a hand-edited or damaged one may be: the panel's own
// values and a group of filler values, <megabytes> MB in all (default 10).
//
//   settings_close_bench [megabytes] [rounds]
//
// Each round starts the panel on that file and times the main window's close, whose settings
// writes save the file (close_*), beside one value written to the same file, which saves it
// once (save_*, the floor). The panel runs on the offscreen platform with its settings in a
// throwaway folder and port 1 on a pty, as panel_wire_bench does. Times in milliseconds, as
// name=value lines; asserts nothing; exits 1 when the panel did not behave (an error box, a
// close that stored nothing).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "Arguments.h"
#include "PanelStart.h"
#include "WireTap.h"
#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "settings/Registry.h"
#include "settings/StoredValues.h"
#include "tools/Pty.h"

namespace {

bool faultSeen = false;

void Fault(const std::string& what) {
    std::fprintf(stderr, "settings_close_bench: %s\n", what.c_str());
    faultSeen = true;
}

double ElapsedMs(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The settings file: the values a start reads, and filler values up to `megabytes`.
void WriteSettings(const QString& folder, const std::string& port1, long megabytes) {
    bench::LinkPorts(folder, port1);
    QByteArray text = "[Filler]\n";
    const QByteArray value(90, 'x');
    for (long i = 0; text.size() < megabytes * 1024 * 1024; ++i)
        text += "Value" + QByteArray::number(qlonglong(i)) + "=" + value + "\n";
    text += "\n[Startup]\nFrequency=145.300\nMode=1\n";
    QFile file(folder + "/Kavro Programs/Quarnel.conf");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        Fault("cannot write the settings file");
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? bench::NumberOr(argv[1], 10L) : 10L;
    const long rounds = argc > 2 ? bench::NumberOr(argv[2], 3L) : 3L;
    QTemporaryDir config;
    bench::UseOffscreenSettings(config);
    QApplication application(argc, argv);
    testing::Pty receiver;
    if (!receiver.ok()) {
        std::fprintf(stderr, "settings_close_bench: no pseudo-terminal could be opened\n");
        return 1;
    }

    std::vector<double> closes;
    std::vector<double> saves;
    for (long round = 0; round < rounds && !faultSeen; ++round) {
        WriteSettings(config.path(), receiver.slavePath(), megabytes);
        bench::StartPanel(Fault);
        QElapsedTimer clock;
        clock.start();
        Quarnel->close();
        closes.push_back(ElapsedMs(clock));
        platform::Application().DestroyForms();

        settings::TRegistry registry;
        registry.OpenKey(settings::kStartup.path, true);
        if (registry.ReadString(settings::kFrequency.name) != "145.300")
            Fault("the close did not store the frequency");
        clock.start();
        registry.WriteString(settings::kFrequency.name, "145.400");
        saves.push_back(ElapsedMs(clock));
        receiver.available();  // what the start sent
    }
    std::printf("megabytes=%ld\n", megabytes);
    bench::PrintStats("close", bench::Summarise(closes));
    bench::PrintStats("save", bench::Summarise(saves));
    return faultSeen ? 1 : 0;
}
