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
void StepFrequency(receiver::StepDirection direction, std::uint32_t times) {
    Quarnel->Edit1->SetText(QString::fromStdString(
        receiver::SteppedFrequencyText(Quarnel->Edit1->Text().toStdString(),
                                       Quarnel->Model().State().FreqStep, direction, times)));
    SendFrequencyCommand();
}

}  // namespace

void StepFrequencyUp() {
    StepFrequency(receiver::StepDirection::Up, 1);
}

void StepFrequencyDown() {
    StepFrequency(receiver::StepDirection::Down, 1);
}

void StepFrequencyBy(int steps) {
    if (steps == 0) return;
    const auto times = static_cast<std::uint32_t>(steps < 0 ? -std::int64_t{steps} : steps);
    StepFrequency(steps > 0 ? receiver::StepDirection::Up : receiver::StepDirection::Down, times);
}

void RearmStatusTrigger() {
    Quarnel->ApdComPort1->SetStatusTrigger(Quarnel->Model().State().StatusTriggerHandle,
                                           kClickTuneLines, true);
}
