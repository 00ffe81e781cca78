// The routines every handler shares to reach the receiver, on the main window's model.
#include "main-window/Quarnel_1.h"
#include "receiver/FrequencyText.h"
#include "receiver/Tuning.h"

TQuarnel* Quarnel = nullptr;

void SendCommand(const std::string& text, std::uint16_t count) {
    Quarnel->Model().Send(text, count);
}

void SendFrequencyCommand() {
    Quarnel->Model().SendFrequency(
        receiver::ConvertFrequency(Quarnel->Edit1->Text().toStdString()).hz);
}

void SendVolumeCommand() {
    Quarnel->Model().SendVolume();
}

namespace {

// The entry box holds the frequency the user tunes from: the step rewrites its text, and the
// send reads it back.
void StepFrequency(receiver::StepDirection direction) {
    Quarnel->Edit1->SetText(QString::fromStdString(receiver::SteppedFrequencyText(
        Quarnel->Edit1->Text().toStdString(), Quarnel->Model().State().FreqStep, direction)));
    SendFrequencyCommand();
}

}  // namespace

void StepFrequencyUp() {
    StepFrequency(receiver::StepDirection::Up);
}

void StepFrequencyDown() {
    StepFrequency(receiver::StepDirection::Down);
}

void RearmStatusTrigger() {
    Quarnel->ApdComPort1->SetStatusTrigger(Quarnel->Model().State().StatusTriggerHandle,
                                           kClickTuneLines, true);
}
