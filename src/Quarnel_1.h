#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "RemoteControl.h"
#include "StartupRestore.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Menu.h"
#include "serial/ComPort.h"
#include "settings/Registry.h"

// The main window: every receiver control, the serial link, the menu and the About box.
class TQuarnel : public platform::TForm {
public:
    // The device the link drives; the real serial port unless a test hands in a fake.
    explicit TQuarnel(std::unique_ptr<serial::SerialDevice> device = nullptr);

    serial::ComPort* ApdComPort1;
    platform::TEdit* Edit1;
    platform::TLabel* Label1;
    platform::TButton* Button1;
    platform::TButton* Button2;
    platform::TButton* Button3;
    platform::TButton* Button4;
    platform::TLabel* Label2;
    platform::TRadioGroup* RadioGroup1;
    platform::TRadioGroup* RadioGroup2;
    platform::TMainMenu* MainMenu1;
    platform::TMenuItem* Menu1;
    platform::TMenuItem* Setup1;
    platform::TMenuItem* About1;
    platform::TRadioGroup* RadioGroup3;
    platform::TRadioGroup* RadioGroup4;
    platform::TRadioGroup* RadioGroup5;
    platform::TTrackBar* TrackBar1;
    platform::TLabel* Label3;
    platform::TButton* Button6;
    platform::TButton* Button7;
    platform::TButton* Button8;
    platform::TButton* Button9;
    platform::TButton* Button5;
    // Tuning from other programs: the menu item that switches the listener, and the listener.
    platform::TMenuItem* RemoteControl1;
    TRemoteControl* RemoteControl;

    // The accessor of the settings block that is running; null between blocks.
    settings::TRegistry* Registry = nullptr;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, platform::TCloseAction& Action);
    void Edit1KeyPress(QObject* Sender, char& Key);
    void Edit1Step(QObject* Sender, int Steps);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void Button8Click(QObject* Sender);
    void Button9Click(QObject* Sender);
    void RadioGroup1Click(QObject* Sender);
    void RadioGroup2Click(QObject* Sender);
    void RadioGroup3Click(QObject* Sender);
    void RadioGroup4Click(QObject* Sender);
    void RadioGroup5Click(QObject* Sender);
    void TrackBar1Change(QObject* Sender);
    void ApdComPort1TriggerStatus(serial::ComPort* CP, std::uint16_t TriggerHandle);
    void Setup1Click(QObject* Sender);
    void RemoteControl1Click(QObject* Sender);
    void About1Click(QObject* Sender);

private:
    void buildFromDefinition(std::unique_ptr<serial::SerialDevice> device);
    void wireEvents();

    // FormCreate's and FormShow's restore: each failure shown once for the whole start-up.
    StartupRestore restore_;
};

// The one main window, set by the entry sequence before the window's creation handler runs.
extern TQuarnel* Quarnel;

// Module state shared by both windows; only the GUI thread touches it.
extern std::int32_t Volume;
extern std::int32_t VolumeStep;
extern std::uint32_t FreqStep;
extern std::int32_t IFShift;
extern std::string CurrentMode;
extern std::string CurrentFilter;
extern bool ClickTune;
extern std::uint16_t StatusTriggerHandle;
extern std::int32_t ComPortNumber;
extern double FrequencyMHz;
extern std::int32_t FrequencyHz;
extern std::string FrequencyDigits;
extern std::string FrequencyCommand;
// The frequency of the last frequency command the port took; nothing before the first. Unlike
// FrequencyHz, a send that fails leaves it as it was.
extern std::optional<std::int32_t> SentFrequencyHz;

// Puts the module state back to the start values its definitions give; tests do this before each
// case, as the program starts with them.
void ResetModuleState();

// The lines click tuning watches: CTS, DSR and DCD (not the ring indicator), 176 in all.
constexpr std::uint8_t kClickTuneLines =
    serial::ModemLine::Cts | serial::ModemLine::Dsr | serial::ModemLine::Dcd;

// Shared routines: every command reaches the wire through SendCommand.
void SendCommand(const std::string& text, std::uint16_t count);
void SendFrequencyCommand();
void SendVolumeCommand();
void StepFrequencyUp();
void StepFrequencyDown();
void RearmStatusTrigger();
