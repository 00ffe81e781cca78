#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;
class QWheelEvent;
class QWindow;

namespace platform {

// Keeps input that piles up behind the pauses from outliving what the user meant. Every command
// is followed by a pause on the GUI thread, and input that comes meanwhile waits in the queue:
//
// - An auto-repeated press of a key that steps a control (the arrow and page keys on the track
//   bar, the step keys on the entry box) is dropped when such a press was delivered after it
//   arrived: that press stands for every repeat that piled up while it waited. So of the repeats
//   that arrive during one pause at most one is delivered, and sending stops within one pause of
//   the key's release, as on a platform that merges the repeats of a busy program. Clicks, first
//   presses and typed characters are never dropped: each one counts.
// - The window system hands over its input in batches, the whole batch before anything else. Of
//   the input a window gets in one batch only the first is delivered at once; the rest waits
//   here, in order, and is delivered one event per turn of the event loop, which lets painting,
//   timers, the port, a signal and a second close request come between. Input that comes while
//   some waits joins the end. Input that waits for a window no longer shown is dropped; a window
//   a modal box shuts out refuses it as it does the window system's.
// - A close request from the window system (the close box, the window manager) that comes while
//   input waits joins the end too: the clicks and keys that came before it are carried out
//   first, each command with its pause. Asked again meanwhile, the window closes at once.
// - Once the program is to end (a termination signal came, or the main window has been closed),
//   input still queued is no longer delivered: nothing that came after the close acts.
// - A turn of the mouse wheel that joins the end while a turn of the wheel waits there, for the
//   same window and with the same keys held, is added to it: the notches that come during a
//   pause make one turn, so tuning stops within a pause of the last notch and none is lost.
// - Characters typed one after another (printable, no Ctrl, Alt or Meta held) that wait for the
//   same window make one run of typed text. Delivered into an entry box (TEdit), the run goes in
//   at once, each character through the box's key filter, so a backlog of typing costs one
//   change of the box, not one for each key; anywhere else its keys are delivered one by one,
//   as they came. The box is the one that window hands its keys to, active or not by then.
//
// When an event arrived is told from its timestamp, taken to run on the GUI thread's monotonic
// clock plus an offset: the least delay ever seen between an event's time and its delivery.
// An application-wide event filter; one object at a time, made after the application object.
class TInputGate : public QObject {
    Q_OBJECT
public:
    TInputGate();
    ~TInputGate() override;
    TInputGate(const TInputGate&) = delete;
    TInputGate& operator=(const TInputGate&) = delete;

    // Whether window input waits here for its turn: work from outside the window (a remote
    // client's command) waits until it is delivered.
    static bool Holding();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;  // null for a run of typed text
        // A run of typed text: its characters, and the presses and releases that typed them.
        QString typed;
        std::vector<std::unique_ptr<QEvent>> keys;
    };

    bool CloseWaits(QWindow* window, QEvent* close);
    bool Ending() const;
    bool MergedRepeat(const QKeyEvent& key);
    bool AddedToWaitingWheel(QWindow* window, const QWheelEvent& wheel);
    bool AddedToTypedRun(QWindow* window, const QKeyEvent& key);
    bool DeliveredTypedRun(Waiting& run);
    void NoteDelivery();
    void NextTurn();

    std::deque<Waiting> waiting_;
    bool deliveredThisTurn_ = false;
    bool turnPosted_ = false;

    // The decision on the last key press: Qt hands one press to the window, then to the widget
    // and its parents, and it must be judged once.
    const QEvent* judged_ = nullptr;
    std::uint32_t judgedStamp_ = 0;
    bool judgedMerged_ = false;

    bool offsetKnown_ = false;
    std::uint32_t offset_ = 0;  // local clock minus the events' clock, in ms
    bool pressDelivered_ = false;
    std::uint32_t lastPressDelivery_ = 0;  // local ms
};

}  // namespace platform
