#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "memories/MemoryList.h"
#include "model/ReceiverModel.h"
#include "remote/CommandExecutor.h"
#include "remote/Receiver.h"
#include "remote/RemoteListener.h"

namespace platform {
class TMenuItem;
}

// The receiver as remote clients drive it: the panel's model. Each setter sends what the panel's
// own control would, and the windows show it.
class TPanelReceiver : public remote::Receiver {
public:
    TPanelReceiver(model::ReceiverModel& model, TMemoryList& memories)
        : model_(model), memories_(memories) {}

    std::optional<std::int32_t> FrequencyHz() const override;
    void Tune(std::int32_t hz) override;
    int Mode() const override;
    int Filter() const override;
    std::uint64_t ModeChanges() const override;
    void SetModeAndFilter(int mode, std::optional<int> filter) override;
    int Volume() const override;
    void SetVolume(int level) override;
    bool SwitchOn(receiver::Switch which) const override;
    void SetSwitch(receiver::Switch which, bool on) override;
    bool RecallMemory(int location) override;
    std::optional<int> RecalledMemory() const override;
    void Off() override;
    void Initialize() override;

private:
    model::ReceiverModel& model_;
    TMemoryList& memories_;
};

// Tuning from other programs: the one object that acts on the model for the listener's clients.
// Each command runs through the protocol's executor on the panel's receiver; an error goes back
// to the client as its code, never in a box, since nobody at the panel asked.
class TRemoteControl : public QObject {
    Q_OBJECT
public:
    // `item` is the menu's "Remote Control" item: checked while the listener listens.
    TRemoteControl(model::ReceiverModel& model, TMemoryList& memories, platform::TMenuItem* item,
                   QObject* parent);

    // Runs one request on the panel; its answer is due before the pause after its command,
    // which AfterAnswer then takes.
    remote::Reply Execute(const remote::Request& request);
    void AfterAnswer();

    // The listener, switched by the menu item.
    TRemoteListener& Server() { return listener_; }

    // Runs before each set a client asks for.
    std::function<void()> OnSet;

private:
    TPanelReceiver receiver_;
    remote::CommandExecutor executor_;
    model::ReceiverModel& model_;
    TRemoteListener listener_;
};
