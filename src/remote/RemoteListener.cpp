/*
 * Ties the menu item, the stored settings and the plugin's listener together. Restore and Switch
 * both read the address from the store and go through Listen, which creates the listener on first
 * use and sets the check mark to the outcome. Later calls reuse that listener, since Stop closes
 * it without destroying it. CommandTurn is the gate the listener asks before it serves a client's
 * line.
 */
#include "remote/RemoteListener.h"

#include <QApplication>

#include "core/Exception.h"
#include "platform/Application.h"
#include "platform/InputGate.h"
#include "platform/Menu.h"
#include "platform/SignalClose.h"
#include "remote/ListenerPluginFile.h"
#include "settings/SettingsBlock.h"

TRemoteListener::TRemoteListener(platform::TMenuItem* item, remote::Executor executor,
                                 remote::AfterAnswer afterAnswer, QObject* parent)
    : QObject(parent),
      item_(item),
      executor_(std::move(executor)),
      afterAnswer_(std::move(afterAnswer)) {
    item_->SetCheckable(true);
}

TRemoteListener::~TRemoteListener() = default;

TRemoteListener::Address TRemoteListener::ReadAddress(settings::TRegistry& registry) {
    // Starts with the fallback port, which stays in force if reading the stored one throws below.
    Address address{QString::fromStdString(settings::Read(registry, settings::kRemoteAddress)),
                    settings::kRemotePort.fallback, std::nullopt};
    try {
        address.port = settings::Read(registry, settings::kRemotePort);
    } catch (const core::Exception& error) {
        // The reason is kept rather than shown, because the port may not be needed: with remote
        // control off, nobody sees a box about it.
        address.portRefused = error.Message();
    }
    return address;
}

// Nothing once the program is ending; only reads inside a modal box's own event loop (the sets
// wait behind the box, as a click would); nothing while input from the window waits (the person
// at the panel comes first). A pulled-down menu holds nothing back.
remote::Turn TRemoteListener::CommandTurn() {
    const platform::TApplication& application = platform::Application();
    // The order of the checks matters: an ending program makes even reads wait, box or not, and an
    // open box lets reads through before the window's input is considered.
    if (platform::TSignalClose::Requested() || application.Terminating() || application.Ended())
        return remote::Turn::Wait;
    if (QApplication::activeModalWidget()) return remote::Turn::ReadsOnly;
    if (platform::TInputGate::Holding()) return remote::Turn::Wait;
    return remote::Turn::Run;
}

core::Result<void> TRemoteListener::Listen(const Address& address) {
    // Only reports the refused port; listening goes on with the fallback.
    if (address.portRefused)
        platform::Application().HandleException(core::Exception(*address.portRefused));
    // After a failed load listener_ is still null, so the next attempt loads again.
    if (!listener_) {
        const core::Result<remote::ListenerPlugin*> loaded = LoadListenerPlugin();
        if (!loaded) {
            item_->SetChecked(false);
            return core::Failure{loaded.Message()};
        }
        listener_ = (*loaded)->MakeListener(executor_, &CommandTurn, afterAnswer_);
    }
    const core::Result<void> listening = listener_->Listen(address.host, address.port);
    // Switch reads this check mark back to learn whether listening succeeded.
    item_->SetChecked(listening.Ok());
    if (listening) return {};
    return core::Failure{QStringLiteral("Remote control cannot listen on %1, port %2: %3")
                             .arg(address.host)
                             .arg(address.port)
                             .arg(QString::fromStdString(listening.Message()))
                             .toStdString()};
}

void TRemoteListener::Restore() {
    // Stays false unless the block reads the stored switch as on, so a missing key means no
    // listening and no plugin load.
    bool enabled = false;
    Address address;
    // The key is made when remote control is first switched on, not by a start.
    RunSettingsBlock(
        settings::kRemoteControl,
        [&](settings::TRegistry& registry) {
            enabled =
                settings::Read(registry, settings::kRemoteEnabled) == settings::kRemoteEnabledOn;
            address = ReadAddress(registry);
        },
        TKeyOpening::ExistingOnly);
    if (!enabled) return;
    if (const core::Result<void> listening = Listen(address); !listening)
        platform::Application().HandleException(core::Exception(listening.Message()));
}

void TRemoteListener::Switch() {
    core::Result<void> listening;
    RunSettingsBlock(settings::kRemoteControl, [&](settings::TRegistry& registry) {
        const Address address = ReadAddress(registry);
        // The check mark is read twice. Here it is the user's wish; at the write below it is the
        // outcome. If the item is checked but the port is taken, Listen unchecks it and the switch
        // is stored as off.
        if (item_->Checked())
            listening = Listen(address);
        else
            Stop();
        // The values in force are written beside the switch, so they can be found and edited.
        settings::Write(
            registry, settings::kRemoteEnabled,
            item_->Checked() ? settings::kRemoteEnabledOn : settings::kRemoteEnabledOff);
        settings::Write(registry, settings::kRemoteAddress, address.host.toStdString());
        // If the stored port was refused, this replaces it with the fallback.
        settings::Write(registry, settings::kRemotePort, address.port);
    });
    // Thrown only after the block, so a failed attempt still gets its settings written. When the
    // item was switched off, the result keeps its initial success and nothing is thrown.
    if (!listening) throw core::Exception(listening.Message());
}

// Leaves the check mark and the stored switch alone, so closing the main window does not turn
// remote control off for the next start.
void TRemoteListener::Stop() {
    if (listener_) listener_->Close();
}

// Until the first successful load there is no listener, and the three queries answer false or 0.
bool TRemoteListener::IsListening() const {
    return listener_ && listener_->IsListening();
}

quint16 TRemoteListener::Port() const {
    return listener_ ? listener_->Port() : 0;
}

int TRemoteListener::ClientCount() const {
    return listener_ ? listener_->ClientCount() : 0;
}
