// The program entry: initialise, create both windows, run, show an error that escapes, end with 0.
#include <QApplication>

#include "Quarnel_1.h"
#include "Quarnel_2.h"
#include "platform/Application.h"
#include "platform/InputGate.h"
#include "platform/SignalClose.h"

int main(int argc, char* argv[]) {
    QApplication toolkit(argc, argv);
    // SIGTERM, SIGINT and SIGHUP close the main window as the user would.
    const platform::TSignalClose closeOnSignal;
    // Input queued behind the pauses neither runs on for long nor outlasts the close.
    const platform::TInputGate inputGate;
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
