// The program entry: initialise, create both windows, run, show an error that escapes, end with 0.
#include <QApplication>

#include "Quarnel_1.h"
#include "Quarnel_2.h"
#include "controls/Application.h"
#include "controls/SignalClose.h"

int main(int argc, char* argv[])
{
    QApplication toolkit(argc, argv);
    // SIGTERM, SIGINT and SIGHUP close the main window as the user would.
    const controls::TSignalClose closeOnSignal;
    try {
        controls::Application().Initialize();
        controls::Application().CreateForm(Quarnel);
        controls::Application().CreateForm(Quarnel2);
        controls::Application().Run();
    } catch (const std::exception& error) {
        controls::Application().ShowException(error);
    }
    return 0;
}
