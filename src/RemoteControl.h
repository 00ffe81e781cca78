#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "remote/CommandExecutor.h"
#include "remote/Receiver.h"
#include "remote/RemoteServer.h"
#include "settings/Registry.h"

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

    // Start-up: listens when the stored switch is on. A failure is shown in one error box and
    // leaves the item unchecked; the stored switch stays as it is.
    void Restore(settings::TRegistry*& registrySlot);
    // The menu item was chosen: listens or stops as its check mark now says and stores that. A
    // failure to listen unchecks the item, stores it off and raises the error for the box.
    void Switch(settings::TRegistry*& registrySlot);
    // Stops listening and drops every client (the main window closes).
    void Stop();

    // Runs one request on the panel.
    remote::Reply Execute(const remote::Request& request);

    remote::RemoteServer& Server() { return server_; }

private:
    struct Address {
        QString host;
        int port = 0;
    };
    static Address ReadAddress(settings::TRegistry& registry);
    // Listens; the error box's text when it cannot.
    std::optional<QString> Listen(const Address& address);

    TPanelReceiver receiver_;
    remote::CommandExecutor executor_;
    platform::TMenuItem* item_;
    remote::RemoteServer server_;
};
