#pragma once

// How the benches that time a drawing know it is done: the watched widget's paint event handled.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>

namespace bench {

// Tells when a widget's paint event has been handled: the drawing is done then.
class PaintStamp : public QApplication {
public:
    using QApplication::QApplication;

    QObject* watched = nullptr;
    bool painted = false;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool handled = QApplication::notify(receiver, event);
        if (receiver == watched && event->type() == QEvent::Paint) painted = true;
        return handled;
    }
};

// Runs the events until `widget` has been drawn, for ten seconds at the most; false if it was not.
inline bool WaitDrawn(PaintStamp& application, QWidget* widget) {
    application.painted = false;
    application.watched = widget;
    QElapsedTimer clock;
    clock.start();
    while (!application.painted && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return application.painted;
}

}  // namespace bench
