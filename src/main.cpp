// The program entry: initialise, create both windows, run, show an error that escapes, end with 0.
#include <QApplication>

#include "Quarnel_1.h"
#include "Quarnel_2.h"
#include "controls/Application.h"

int main(int argc, char* argv[])
{
    QApplication toolkit(argc, argv);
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
