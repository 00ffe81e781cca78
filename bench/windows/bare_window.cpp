// The floor for the Windows figures: a bare Qt Widgets window of the panel's client size, built
// and deployed as quarnel.exe is, so its start-up and memory under Wine are Qt's and Wine's own.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(470, 201);
    window.show();
    return QApplication::exec();
}
