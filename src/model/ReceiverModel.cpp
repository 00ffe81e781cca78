#include "model/ReceiverModel.h"

#include <utility>

#include "core/Exception.h"
#include "core/Sleep.h"
#include "receiver/Commands.h"
#include "serial/ComPort.h"
#include "serial/PortNames.h"

namespace model {

namespace {

constexpr unsigned kPauseMs = 100;

// Tells the observers when it goes out of scope, also when a send failed: the state changed
// all the same, and the windows show it.
class TellOnExit {
public:
    explicit TellOnExit(std::function<void()> tell) : tell_(std::move(tell)) {}
    ~TellOnExit() { tell_(); }
    TellOnExit(const TellOnExit&) = delete;
    TellOnExit& operator=(const TellOnExit&) = delete;

private:
    std::function<void()> tell_;
};

}  // namespace

ReceiverModel::ReceiverModel(serial::ComPort& link) : link_(link) {}

std::uint16_t ReceiverModel::ComPortNumber() const {
    return link_.ComNumber();
}

void ReceiverModel::Send(const std::string& text, std::uint16_t count) {
    TakePendingPause();
    if (!link_.Open()) link_.SetOpen(true);
    link_.PutBlock(text.data(), count);
    // The receiver needs each command digested before the next one arrives.
    if (pauseHeld_)
        pausePending_ = true;
    else
        core::Sleep(kPauseMs);
}

void ReceiverModel::HoldPause() {
    pauseHeld_ = true;
}

void ReceiverModel::ReleasePause() {
    pauseHeld_ = false;
    TakePendingPause();
}

void ReceiverModel::TakePendingPause() {
    if (!std::exchange(pausePending_, false)) return;
    core::Sleep(kPauseMs);
}

void ReceiverModel::SendFrequency(std::int32_t hz) {
    Send(receiver::FrequencyCommand(hz, state_.CurrentMode, state_.CurrentFilter),
         receiver::kFrequencyCommandBytes);
    state_.FrequencyHz = hz;
    for (const auto& observer : tuningObservers_) observer();
}

void ReceiverModel::SendVolume() {
    Send(receiver::VolumeCommand(state_.Volume), receiver::kLevelCommandBytes);
}

int ReceiverModel::ModeIndex() const {
    return receiver::IndexOf(state_.CurrentMode);
}

int ReceiverModel::FilterIndex() const {
    return receiver::IndexOf(state_.CurrentFilter);
}

void ReceiverModel::SetModeIndex(int index) {
    if (const auto mode = receiver::ModeAt(index)) SetMode(*mode);
}

void ReceiverModel::SetFilterIndex(int index) {
    if (const auto filter = receiver::FilterAt(index)) state_.CurrentFilter = *filter;
}

void ReceiverModel::SetMode(receiver::Mode mode) {
    if (mode == state_.CurrentMode) return;
    state_.CurrentMode = mode;
    ++modeChanges_;
}

bool ReceiverModel::SwitchOn(receiver::Switch which) const {
    switch (which) {
        case receiver::Switch::Agc:
            return state_.Agc;
        case receiver::Switch::Nb:
            return state_.Nb;
        case receiver::Switch::Att:
            return state_.Att;
    }
    return false;
}

void ReceiverModel::Tune(std::int32_t hz) {
    SendFrequency(hz);
    Tell(Change::Frequency);
}

void ReceiverModel::TuneTo(std::optional<std::int32_t> hz, receiver::Mode mode,
                           std::optional<receiver::Filter> filter) {
    const std::optional<std::int32_t> target = hz ? hz : state_.FrequencyHz;
    if (!target) throw core::Exception("There is no frequency to send the mode and filter with");
    SetMode(mode);
    if (filter) state_.CurrentFilter = *filter;
    const TellOnExit tell([this] { Tell(Change::ModeAndFilter); });
    SendFrequency(*target);
    // The frequency that went out, also when it is the one sent before: the windows show it in
    // place of any text that was never sent.
    Tell(Change::Frequency);
}

void ReceiverModel::SetSwitch(receiver::Switch which, bool on) {
    if (SwitchOn(which) == on) return;
    switch (which) {
        case receiver::Switch::Agc:
            state_.Agc = on;
            break;
        case receiver::Switch::Nb:
            state_.Nb = on;
            break;
        case receiver::Switch::Att:
            state_.Att = on;
            break;
    }
    Tell(Change::Switches);
    Send(receiver::SwitchCommand(which, on), receiver::kSwitchCommandBytes);
}

void ReceiverModel::SetVolume(int level) {
    state_.Volume = level;
    SendVolume();
}

void ReceiverModel::Off() {
    Send(receiver::OffCommand(), receiver::kOffCommandBytes);
}

void ReceiverModel::Initialize() {
    // The sequence's level and switch commands put those back to their start values, and what
    // went out is what the panel knows and shows, also when a later command fails.
    const ReceiverState start;
    const TellOnExit tell([this] {
        Tell(Change::Switches);
        Tell(Change::Levels);
    });
    for (const std::string& command : receiver::InitializeSequence()) {
        Send(command, static_cast<std::uint16_t>(command.size()));
        if (command == receiver::IfShiftCommand(start.IFShift)) state_.IFShift = start.IFShift;
        if (command == receiver::VolumeCommand(start.Volume)) state_.Volume = start.Volume;
        if (command == receiver::AgcCommand(start.Agc)) state_.Agc = start.Agc;
        if (command == receiver::NbCommand(start.Nb)) state_.Nb = start.Nb;
        if (command == receiver::AttCommand(start.Att)) state_.Att = start.Att;
    }
}

void ReceiverModel::ApplySetup(const SetupValues& values) {
    state_.VolumeStep = values.VolumeStep;
    state_.FreqStep = values.FreqStep;
#ifndef _WIN32
    // The port's entry first, so that the open below reaches the device chosen.
    if (!values.Device.empty()) serial::SetDeviceForPort(values.ComPortNumber, values.Device);
#endif
    // The same number keeps the device decided before: a port whose entry vanished stays missing
    // until it is back, and never turns into the built-in port of that number.
    link_.SetComNumber(values.ComPortNumber);
    if (link_.Open()) {
        // Cycling the link lets the receiver's interface settle on a fresh open.
        link_.SetOpen(false);
        core::Sleep(kPauseMs);
        link_.SetOpen(true);
    }
    state_.ClickTune = values.ClickTune;
}

void ReceiverModel::Tell(Change change) const {
    for (const Observer& observer : observers_) observer(change);
}

}  // namespace model
