#include "platform/InputGate.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>

#include "platform/Application.h"
#include "platform/Controls.h"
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

enum class Input { None, AtOnce, MayWait };

// What a user does, and of that what a window takes from the window system that may wait for a
// later turn: the mouse and the keys, in order. (A shortcut's override is asked for at once, and
// must be answered at once.)
Input InputKind(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return Input::MayWait;
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return Input::AtOnce;
        default:
            return Input::None;
    }
}

// The gate in force, if any.
TInputGate* current = nullptr;

// Whether a key press steps the control it goes to (`receiver`, or for a window the widget it
// hands its keys to): the arrow and page keys on a track bar, the step keys on an entry box.
// Only such keys are merged; a typed character is data, and X11 reports a key released and at
// once pressed again (fast typing) as a repeat.
bool KeySteps(const QKeyEvent& key, const QObject* receiver) {
    const auto* target = qobject_cast<const QWidget*>(receiver);
    if (!target) {
        if (QApplication::activePopupWidget()) return false;  // the popup takes the key
        target = QApplication::focusWidget();
    }
    if (qobject_cast<const TTrackBar*>(target)) return TTrackBar::Steps(&key);
    if (const auto* edit = qobject_cast<const TEdit*>(target)) return edit->StepsOf(&key) != 0;
    return false;
}

}  // namespace

TInputGate::TInputGate() {
    QCoreApplication::instance()->installEventFilter(this);
    current = this;
}

TInputGate::~TInputGate() {
    current = nullptr;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool TInputGate::Holding() {
    return current && !current->waiting_.empty();
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWindowType() && event->spontaneous())
        return CloseWaits(static_cast<QWindow*>(watched), event);
    const Input kind = InputKind(event->type());
    if (kind == Input::None) return QObject::eventFilter(watched, event);
    if (Ending()) {
        waiting_.clear();
        return true;
    }
    // Straight from the window system (what this gate hands on later is sent, not spontaneous).
    if (kind == Input::MayWait && watched->isWindowType() && event->spontaneous()) {
        if (deliveredThisTurn_ || !waiting_.empty()) {
            if (event->type() == QEvent::Wheel &&
                AddedToWaitingWheel(static_cast<QWindow*>(watched),
                                    *static_cast<QWheelEvent*>(event)))
                return true;
            if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
                AddedToTypedRun(static_cast<QWindow*>(watched), *static_cast<QKeyEvent*>(event)))
                return true;
            waiting_.push_back(
                {static_cast<QWindow*>(watched), std::unique_ptr<QEvent>(event->clone()), {}, {}});
            return true;
        }
        NoteDelivery();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (KeySteps(key, watched) && MergedRepeat(key)) return true;
    }
    return QObject::eventFilter(watched, event);
}

// A window system's close request that comes while input waits takes its turn behind that
// input; asked again while it waits, the window closes at once.
bool TInputGate::CloseWaits(QWindow* window, QEvent* close) {
    if (waiting_.empty() || Ending()) return false;
    for (const Waiting& waiting : waiting_)
        if (waiting.window == window && waiting.event->type() == QEvent::Close) return false;
    waiting_.push_back({window, std::unique_ptr<QEvent>(close->clone()), {}, {}});
    close->ignore();
    return true;
}

bool TInputGate::Ending() const {
    return TSignalClose::Requested() || Application().Terminating() || Application().Ended();
}

// A window's input was delivered in this turn: the turn's end is marked by a call queued behind
// everything the event loop holds now.
void TInputGate::NoteDelivery() {
    deliveredThisTurn_ = true;
    if (turnPosted_) return;
    turnPosted_ = true;
    QMetaObject::invokeMethod(this, &TInputGate::NextTurn, Qt::QueuedConnection);
}

void TInputGate::NextTurn() {
    turnPosted_ = false;
    deliveredThisTurn_ = false;
    while (!waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        if (Ending()) {
            waiting_.clear();
            return;
        }
        // Input for a window closed meanwhile acts no more. (A window a modal box shuts out
        // refuses the input itself, as it does the window system's.)
        if (!next.window || !next.window->isVisible()) continue;
        if (!next.event) {
            if (DeliveredTypedRun(next)) return;
            continue;
        }
        // A close is refused while a modal box shuts its window out, as the window system's is.
        const QWindow* modal = QGuiApplication::modalWindow();
        if (next.event->type() == QEvent::Close && modal && modal != next.window) continue;
        // Noted first: a handler's own event loop (a modal box) takes the next turns.
        NoteDelivery();
        QCoreApplication::sendEvent(next.window, next.event.get());
        return;
    }
}

bool TInputGate::AddedToWaitingWheel(QWindow* window, const QWheelEvent& wheel) {
    if (waiting_.empty() || waiting_.back().window != window) return false;
    QEvent* last = waiting_.back().event.get();
    if (last->type() != QEvent::Wheel) return false;
    const auto& waiting = *static_cast<QWheelEvent*>(last);
    if (waiting.modifiers() != wheel.modifiers() || waiting.buttons() != wheel.buttons() ||
        waiting.phase() != wheel.phase() || waiting.inverted() != wheel.inverted() ||
        waiting.source() != wheel.source() || waiting.pointingDevice() != wheel.pointingDevice())
        return false;
    auto sum = std::make_unique<QWheelEvent>(
        wheel.position(), wheel.globalPosition(), waiting.pixelDelta() + wheel.pixelDelta(),
        waiting.angleDelta() + wheel.angleDelta(), wheel.buttons(), wheel.modifiers(),
        wheel.phase(), wheel.inverted(), wheel.source(), wheel.pointingDevice());
    sum->setTimestamp(wheel.timestamp());
    waiting_.back().event = std::move(sum);
    return true;
}

namespace {

// Whether a key types printable text, and nothing else: no Ctrl, Alt or Meta held (those are
// commands, Ctrl+A or Alt+F), no control character (Backspace, Enter, Tab, Escape, Delete).
bool TypesText(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

// A typed character joins the run at the end of the queue for the same window, or starts one;
// a release of such a key joins the run it ends.
bool TInputGate::AddedToTypedRun(QWindow* window, const QKeyEvent& key) {
    if (!TypesText(key)) return false;
    const bool runWaits =
        !waiting_.empty() && !waiting_.back().event && waiting_.back().window == window;
    if (key.type() == QEvent::KeyRelease) {
        if (!runWaits) return false;
        waiting_.back().keys.emplace_back(key.clone());
        return true;
    }
    if (!runWaits) waiting_.push_back({window, nullptr, {}, {}});
    Waiting& run = waiting_.back();
    run.typed += key.text();
    run.keys.emplace_back(key.clone());
    return true;
}

// Into an entry box the run goes as one commit through its key filter; elsewhere its keys go
// back to the front of the queue, to be delivered one by one. The box is the one the window
// hands its keys to, whether or not the window is still the active one: its keys would reach
// that box one by one all the same. False when nothing was delivered.
bool TInputGate::DeliveredTypedRun(Waiting& run) {
    const QWindow* modal = QGuiApplication::modalWindow();
    auto* edit = qobject_cast<TEdit*>(run.window->focusObject());
    if (edit && (!modal || modal == run.window)) {
        NoteDelivery();
        QInputMethodEvent commit;
        commit.setCommitString(run.typed);
        QCoreApplication::sendEvent(edit, &commit);
        return true;
    }
    for (auto key = run.keys.rbegin(); key != run.keys.rend(); ++key)
        waiting_.push_front({run.window, std::move(*key), {}, {}});
    return false;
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
