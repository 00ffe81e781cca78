#include "platform/InputGate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <chrono>

#include "platform/Application.h"
#include "platform/SignalClose.h"

namespace platform {

namespace {

// Milliseconds of the monotonic clock, on 32 bits like the window system's event times; every
// comparison below is of differences, so the wrap-around does no harm.
std::uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

}  // namespace

TInputGate::TInputGate() {
    QCoreApplication::instance()->installEventFilter(this);
}

TInputGate::~TInputGate() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event) {
    if (!IsUserInput(event->type())) return QObject::eventFilter(watched, event);
    if (TSignalClose::Requested() || Application().Terminating() || Application().Ended())
        return true;
    if (event->type() == QEvent::KeyPress && MergedRepeat(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

bool TInputGate::MergedRepeat(const QKeyEvent& key) {
    const auto stamp = static_cast<std::uint32_t>(key.timestamp());
    if (&key == judged_ && stamp == judgedStamp_) return judgedMerged_;

    const std::uint32_t now = NowMs();
    const std::uint32_t delay = now - stamp;
    if (!offsetKnown_ || static_cast<std::int32_t>(delay - offset_) < 0) {
        offset_ = delay;
        offsetKnown_ = true;
    }
    const std::uint32_t arrived = stamp + offset_;
    const bool merged = key.isAutoRepeat() && pressDelivered_ &&
                        static_cast<std::int32_t>(arrived - lastPressDelivery_) < 0;
    if (!merged) {
        pressDelivered_ = true;
        lastPressDelivery_ = now;
    }
    judged_ = &key;
    judgedStamp_ = stamp;
    judgedMerged_ = merged;
    return merged;
}

}  // namespace platform
