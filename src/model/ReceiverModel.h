#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/SetupValues.h"
#include "receiver/Commands.h"

namespace serial {
class ComPort;
}

namespace model {

// The IF shift's track bar position that shifts nothing.
inline constexpr std::int32_t kIfShiftCentre = 128;

// The receiver as the panel knows it, with the start value of each field: the one table of
// them, which the main window's definition shows first. The windows show it; the main window's
// handlers, the remote clients and the memories change it.
struct ReceiverState {
    // The frequency last sent; before the first, the one the entry box started with; none when
    // neither holds one.
    std::optional<std::int32_t> FrequencyHz;
    receiver::Mode CurrentMode = receiver::Mode::Usb;
    receiver::Filter CurrentFilter = receiver::Filter::Khz3;
    bool Agc = false;
    bool Nb = false;
    bool Att = false;
    std::int32_t Volume = 112;              // 0..255
    std::int32_t IFShift = kIfShiftCentre;  // the track bar's position, 0..256
    // The setup values; the port number is the link's own (serial::ComPort::ComNumber).
    std::int32_t VolumeStep = 10;
    std::uint32_t FreqStep = 10;
    bool ClickTune = false;
    // Click tuning's trigger on the link; 0 until it is added.
    std::uint16_t StatusTriggerHandle = 0;
};

// What a change touched, for whoever shows it; Levels are the volume and the IF shift.
enum class Change { Frequency, ModeAndFilter, Switches, Levels };

// The receiver's state and the one road of every command to the link: open it when closed,
// write the command whole, then pause 100 ms so the receiver keeps up. Every operation runs on
// the GUI thread; a failure of the link raises serial::LinkError (the rest of the operation does
// not run), any other failure core::Exception.
//
// The main window's handlers read and write the state and send through Send, as a click asks.
// The operations below are for everyone else (remote clients, memories): each sends what the
// panel's own control would, then tells the observers, so the windows show it.
class ReceiverModel {
public:
    explicit ReceiverModel(serial::ComPort& link);

    ReceiverState& State() { return state_; }
    const ReceiverState& State() const { return state_; }
    serial::ComPort& Link() { return link_; }
    std::uint16_t ComPortNumber() const;

    // Writes the first `count` bytes of the command, opening the link first when it is closed,
    // then pauses 100 ms (while the pause is held: before the next command, see HoldPause).
    void Send(const std::string& text, std::uint16_t count);
    // Lets a remote client's command be answered before its pause: until ReleasePause, Send
    // leaves its pause pending instead of taking it, and the next Send takes it before it
    // writes, so the commands on the wire keep their pacing. ReleasePause takes a pause still
    // pending.
    void HoldPause();
    void ReleasePause();
    // The frequency command for `hz` with the current mode and filter; the frequency is the one
    // last sent once the link took it.
    void SendFrequency(std::int32_t hz);
    void SendVolume();

    // The mode and the filter as the rows of receiver::kModes and receiver::kFilters.
    int ModeIndex() const;
    int FilterIndex() const;
    // Sets CurrentMode or CurrentFilter to the row's (an index outside the table leaves it).
    void SetModeIndex(int index);
    void SetFilterIndex(int index);
    void SetMode(receiver::Mode mode);
    // How often CurrentMode has changed, by any hand.
    std::uint64_t ModeChanges() const { return modeChanges_; }
    bool SwitchOn(receiver::Switch which) const;

    // ---- Operations for callers other than the main window's controls --------------------
    // Tunes to `hz` with the current mode and filter: one frequency command.
    void Tune(std::int32_t hz);
    // Mode, filter (none: as it is) and, when given, the frequency changed together: one
    // frequency command carrying all of them. Needs a frequency (raises core::Exception when
    // there is none to send).
    void TuneTo(std::optional<std::int32_t> hz, receiver::Mode mode,
                std::optional<receiver::Filter> filter);
    // A switch set as its group would: its command only when the switch changes.
    void SetSwitch(receiver::Switch which, bool on);
    void SetVolume(int level);
    void Off();
    // The Initialize sequence; the IF shift, the volume and the switches then hold what it set.
    void Initialize();
    // The setup window's values in force: the steps, the port (a link that is open is cycled on
    // it, so the receiver's interface settles on a fresh open) and click tuning.
    void ApplySetup(const SetupValues& values);

    // Tells the observers of the frequency last sent, so that the windows show it where they
    // show another (a memory was stored from it); nothing is sent.
    void ShowFrequency() const { Tell(Change::Frequency); }

    // Called after each operation above has changed the state, with what it touched.
    using Observer = std::function<void(Change)>;
    void Observe(Observer observer) { observers_.push_back(std::move(observer)); }
    // Called after every frequency command the link took, whoever sent it (the main window's
    // own controls too): the frequency, mode and filter the receiver is tuned to.
    void ObserveTuning(std::function<void()> observer) {
        tuningObservers_.push_back(std::move(observer));
    }

private:
    void Tell(Change change) const;
    void TakePendingPause();

    serial::ComPort& link_;
    ReceiverState state_;
    std::uint64_t modeChanges_ = 0;
    bool pauseHeld_ = false;
    bool pausePending_ = false;
    std::vector<Observer> observers_;
    std::vector<std::function<void()>> tuningObservers_;
};

}  // namespace model
