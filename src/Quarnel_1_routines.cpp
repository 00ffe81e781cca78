// Module state and the routines every handler shares to reach the receiver.
#include "Quarnel_1.h"
#include "core/Sleep.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"
#include "receiver/Tuning.h"

TQuarnel* Quarnel = nullptr;

std::int32_t Volume = 112;
std::int32_t VolumeStep = 10;
std::uint32_t FreqStep = 10;
std::int32_t IFShift = 128;
std::string CurrentMode = "USB";
std::string CurrentFilter = "3KHz";
bool ClickTune = false;
std::uint16_t StatusTriggerHandle = 0;
std::int32_t ComPortNumber = 0;
double FrequencyMHz = 0.0;
std::int32_t FrequencyHz = 0;
std::string FrequencyDigits;
std::string FrequencyCommand;
std::optional<std::int32_t> SentFrequencyHz;

void ResetModuleState() {
    Volume = 112;
    VolumeStep = 10;
    FreqStep = 10;
    IFShift = 128;
    CurrentMode = "USB";
    CurrentFilter = "3KHz";
    ClickTune = false;
    StatusTriggerHandle = 0;
    ComPortNumber = 0;
    FrequencyMHz = 0.0;
    FrequencyHz = 0;
    FrequencyDigits.clear();
    FrequencyCommand.clear();
    SentFrequencyHz.reset();
}

void SendCommand(const std::string& text, std::uint16_t count) {
    serial::ComPort* port = Quarnel->ApdComPort1;
    if (!port->Open()) port->SetOpen(true);
    port->PutBlock(text.data(), count);
    // The receiver needs each command digested before the next one arrives.
    core::Sleep(100);
}

void SendFrequencyCommand() {
    const receiver::Frequency converted =
        receiver::ConvertFrequency(Quarnel->Edit1->Text().toStdString());
    FrequencyMHz = converted.mhz;
    FrequencyHz = converted.hz;
    FrequencyDigits = receiver::FrequencyDigits(FrequencyHz);
    FrequencyCommand = receiver::FrequencyCommand(FrequencyHz, CurrentMode, CurrentFilter);
    SendCommand(FrequencyCommand, receiver::kFrequencyCommandBytes);
    SentFrequencyHz = FrequencyHz;
}

void SendVolumeCommand() {
    const std::string command = receiver::VolumeCommand(Volume);
    SendCommand(command, receiver::kLevelCommandBytes);
}

namespace {

// The entry box holds the tuned frequency: the step rewrites its text, and the send reads it back
// (setting FrequencyMHz and FrequencyHz to what is sent).
void StepFrequency(receiver::StepDirection direction) {
    Quarnel->Edit1->SetText(QString::fromStdString(
        receiver::SteppedFrequencyText(Quarnel->Edit1->Text().toStdString(), FreqStep, direction)));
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
    Quarnel->ApdComPort1->SetStatusTrigger(StatusTriggerHandle, kClickTuneLines, true);
}
