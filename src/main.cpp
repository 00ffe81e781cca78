// The program entry: initialise, create both windows, run, show an error that escapes, end with 0.
#include <QApplication>

#include "main-window/Quarnel_1.h"
#include "platform/Application.h"
#include "platform/InputGate.h"
#include "platform/SignalClose.h"
#include "setup-window/Quarnel_2.h"

int main(int argc, char* argv[]) {
    // SIGTERM, SIGINT and SIGHUP at any moment end the program with exit code 0: at once until
    // the windows are made, after that by closing the main window as the user would.
    platform::TSignalClose::EndAtOnceUntilTakenOver();
    // The toolkit gets the program's name alone: the program takes no options, so none of the
    // toolkit's own (-reverse, -style, -qwindowgeometry) changes the windows.
    int toolkitArgc = argc > 0 ? 1 : 0;
    char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication toolkit(toolkitArgc, toolkitArgv);
    const platform::TSignalClose closeOnSignal;
    // Input queued behind the pauses neither runs on for long nor outlasts the close.
    const platform::TInputGate inputGate;
    // A signal that came meanwhile waits in the socket: there is still nothing to close.
    if (platform::TSignalClose::Requested()) return 0;
    try {
        platform::Application().Initialize();
        platform::Application().CreateForm(Quarnel);
        platform::Application().CreateForm(Quarnel2);
        platform::Application().Run();
    } catch (const std::exception& error) {
        platform::Application().HandleException(error);
    }
    return 0;
}
