/*
 * Runs one pending callback after a delay on Qt's event loop; a new start replaces callback and
 * delay.
 */
#include "memories-window/QtDwellTimer.h"

QtDwellTimer::QtDwellTimer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (due_) due_();
    });
}

void QtDwellTimer::Start(int ms, std::function<void()> due) {
    due_ = std::move(due);
    timer_.start(ms);
}

void QtDwellTimer::Stop() {
    timer_.stop();
    due_ = nullptr;
}
