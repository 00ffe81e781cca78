/*
 * Adapts the panel's model and memory list to the protocol's receiver, and runs each client
 * request on it. The listener calls Execute for a request and AfterAnswer once the answer is
 * written, so the model's pause is held in the first and released in the second.
 */
#include "remote/RemoteControl.h"

std::optional<std::int32_t> TPanelReceiver::FrequencyHz() const {
    return model_.State().FrequencyHz;
}

void TPanelReceiver::Tune(std::int32_t hz) {
    model_.Tune(hz);
}

int TPanelReceiver::Mode() const {
    return model_.ModeIndex();
}

int TPanelReceiver::Filter() const {
    return model_.FilterIndex();
}

std::uint64_t TPanelReceiver::ModeChanges() const {
    return model_.ModeChanges();
}

void TPanelReceiver::SetModeAndFilter(int mode, std::optional<int> filter) {
    // No frequency is passed, only the mode and filter. A mode outside the table falls back to the
    // current one, and a filter outside it counts as none given.
    model_.TuneTo(std::nullopt, receiver::ModeAt(mode).value_or(model_.State().CurrentMode),
                  filter ? receiver::FilterAt(*filter) : std::nullopt);
}

int TPanelReceiver::Volume() const {
    return model_.State().Volume;
}

void TPanelReceiver::SetVolume(int level) {
    model_.SetVolume(level);
}

bool TPanelReceiver::SwitchOn(receiver::Switch which) const {
    return model_.SwitchOn(which);
}

void TPanelReceiver::SetSwitch(receiver::Switch which, bool on) {
    model_.SetSwitch(which, on);
}

bool TPanelReceiver::RecallMemory(int location) {
    return memories_.Recall(location);
}

std::optional<int> TPanelReceiver::RecalledMemory() const {
    return memories_.Recalled();
}

void TPanelReceiver::Off() {
    model_.Off();
}

void TPanelReceiver::Initialize() {
    model_.Initialize();
}

// The executor is built on receiver_, and the listener's callbacks capture this object. As the
// last member, listener_ is destroyed first, while what its callbacks use still exists. It gets no
// parent because a member must not be deleted by one.
TRemoteControl::TRemoteControl(model::ReceiverModel& model, TMemoryList& memories,
                               platform::TMenuItem* item, QObject* parent)
    : QObject(parent),
      receiver_(model, memories),
      executor_(receiver_),
      model_(model),
      listener_(
          item, [this](const remote::Request& request) { return Execute(request); },
          [this] { AfterAnswer(); }, nullptr) {}

remote::Reply TRemoteControl::Execute(const remote::Request& request) {
    // OnSet runs before the command, so it sees the panel as it was; reads skip it.
    if (request.row && request.row->kind == remote::Kind::Set && OnSet) OnSet();
    // The client has its answer once the command is on the wire, before the pause after it.
    model_.HoldPause();
    return executor_.Execute(request);
}

// RemoteServer also calls this when Execute threw, so the hold ends with its request.
void TRemoteControl::AfterAnswer() {
    model_.ReleasePause();
}
