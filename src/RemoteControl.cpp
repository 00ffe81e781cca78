/*
 * Carries out requests from other programs on the main window. The listener hands a request to
 * Execute, and the executor acts through TPanelReceiver, which sets a control or calls a click
 * handler; the volume alone is stored and sent directly. State is read back from the window and
 * its module variables.
 */
#include "RemoteControl.h"

#include <QRadioButton>

#include "Quarnel_1.h"
#include "core/Exception.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

namespace {

platform::TRadioGroup* SwitchGroup(TQuarnel& window, remote::Switch which) {
    switch (which) {
        case remote::Switch::Agc:
            return window.RadioGroup3;
        case remote::Switch::Nb:
            return window.RadioGroup4;
        case remote::Switch::Att:
            return window.RadioGroup5;
    }
    return window.RadioGroup3;
}

}  // namespace

TPanelReceiver::TPanelReceiver(TQuarnel& window) : window_(window) {
    // A mode change checks a button of the Mode group, whoever asks for it.
    for (int i = 0; i < window_.RadioGroup1->Count(); ++i)
        modeButtons_.push_back(QObject::connect(window_.RadioGroup1->Button(i),
                                                &QRadioButton::toggled, [this](bool checked) {
                                                    // Moving from one mode to another toggles two
                                                    // buttons; counting only the checked one adds 1, not
                                                    // 2.
                                                    if (checked) ++modeChanges_;
                                                }));
}

TPanelReceiver::~TPanelReceiver() {
    // The lambdas capture this and have no context object, so a connection left behind would count
    // into a destroyed object.
    for (const QMetaObject::Connection& connection : modeButtons_) QObject::disconnect(connection);
}

std::optional<std::int32_t> TPanelReceiver::FrequencyHz() const {
    // The last frequency sent wins over the entry box, which may hold text typed since then.
    if (SentFrequencyHz) return SentFrequencyHz;
    try {
        return receiver::ConvertFrequency(window_.Edit1->Text().toStdString()).hz;
    } catch (const core::Exception&) {
        return std::nullopt;
    }
}

bool TPanelReceiver::CanSendFrequency() const {
    try {
        // A trial conversion with its result dropped. It matters for mode and filter changes too,
        // as their handlers send the box's frequency.
        receiver::ConvertFrequency(window_.Edit1->Text().toStdString());
        return true;
    } catch (const core::Exception&) {
        return false;
    }
}

void TPanelReceiver::Tune(std::int32_t hz) {
    window_.Edit1->SetText(QString::fromStdString(receiver::FormatFrequencyTextWholeHz(hz)));
    window_.Button1Click(window_.Button1);
}

// The texts the receiver was last given, read as the rows their codes send.
int TPanelReceiver::Mode() const {
    return receiver::ModeIndexForCode(receiver::ModeCode(CurrentMode)).value_or(0);
}

int TPanelReceiver::Filter() const {
    return receiver::FilterIndexForCode(receiver::FilterCode(CurrentFilter)).value_or(0);
}

void TPanelReceiver::SetMode(int mode) {
    window_.RadioGroup1->SetItemIndex(mode);
}

void TPanelReceiver::SetFilter(int filter) {
    window_.RadioGroup2->SetItemIndex(filter);
}

int TPanelReceiver::Volume() const {
    return ::Volume;
}

// The level is not clamped here as it is by the volume buttons, so the caller has to keep it
// within 0 to 255.
void TPanelReceiver::SetVolume(int level) {
    ::Volume = level;
    SendVolumeCommand();
}

bool TPanelReceiver::SwitchOn(remote::Switch which) const {
    return SwitchGroup(window_, which)->ItemIndex() > 0;
}

void TPanelReceiver::SetSwitch(remote::Switch which, bool on) {
    SwitchGroup(window_, which)->SetItemIndex(on ? 1 : 0);
}

void TPanelReceiver::Off() {
    window_.Button5Click(window_.Button5);
}

void TPanelReceiver::Initialize() {
    window_.Button2Click(window_.Button2);
}

// The listener is built last and destroyed first, so its callback finds the executor and the
// receiver alive.
TRemoteControl::TRemoteControl(TQuarnel& window, platform::TMenuItem* item, QObject* parent)
    : QObject(parent),
      receiver_(window),
      executor_(receiver_),
      listener_(
          item, [this](const remote::Request& request) { return Execute(request); }, nullptr) {}

remote::Reply TRemoteControl::Execute(const remote::Request& request) {
    return executor_.Execute(request);
}
