#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "RemoteListener.h"
#include "remote/CommandExecutor.h"
#include "remote/Receiver.h"

class TQuarnel;
namespace platform {
class TMenuItem;
}

// The receiver as remote clients drive it: the main window's own handlers. Each setter runs the
// handler a click runs (the entry box's text and Set, a radio group's ItemIndex, Off,
// Initialize), so the window shows it and the same bytes go out.
class TPanelReceiver : public remote::Receiver {
public:
    // Counts the mode changes from here on, until it is destroyed.
    explicit TPanelReceiver(TQuarnel& window);
    ~TPanelReceiver() override;
    TPanelReceiver(const TPanelReceiver&) = delete;
    TPanelReceiver& operator=(const TPanelReceiver&) = delete;

    std::optional<std::int32_t> FrequencyHz() const override;
    bool CanSendFrequency() const override;
    void Tune(std::int32_t hz) override;
    int Mode() const override;
    int Filter() const override;
    std::uint64_t ModeChanges() const override { return modeChanges_; }
    void SetMode(int mode) override;
    void SetFilter(int filter) override;
    int Volume() const override;
    void SetVolume(int level) override;
    bool SwitchOn(remote::Switch which) const override;
    void SetSwitch(remote::Switch which, bool on) override;
    void Off() override;
    void Initialize() override;

private:
    TQuarnel& window_;
    std::uint64_t modeChanges_ = 0;
    std::vector<QMetaObject::Connection> modeButtons_;
};

// Tuning from other programs: the one object that acts on the main window for the listener's
// clients. Each command runs through the protocol's executor on the panel's receiver; an error
// goes back to the client as its code, never in a box, since nobody at the panel asked.
class TRemoteControl : public QObject {
    Q_OBJECT
public:
    // `item` is the menu's "Remote Control" item: checked while the listener listens.
    TRemoteControl(TQuarnel& window, platform::TMenuItem* item, QObject* parent);

    // Runs one request on the panel.
    remote::Reply Execute(const remote::Request& request);

    // The listener, switched by the menu item.
    TRemoteListener& Server() { return listener_; }

private:
    TPanelReceiver receiver_;
    remote::CommandExecutor executor_;
    TRemoteListener listener_;
};
