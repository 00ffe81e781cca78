#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "memories/MemoryList.h"
#include "model/ReceiverModel.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Menu.h"
#include "remote/RemoteControl.h"
#include "serial/ComPort.h"
#include "settings/Registry.h"
#include "startup/StartupRestore.h"

class TMemoriesWindow;
class TScheduleList;
class TScheduleWindow;

// The main window: every receiver control, the serial link, the menu and the About box.
class TQuarnel : public platform::TForm {
public:
    // The device the link drives; the real serial port unless a test hands in a fake.
    explicit TQuarnel(std::unique_ptr<serial::SerialDevice> device = nullptr);
    ~TQuarnel() override;
    TQuarnel(const TQuarnel&) = delete;
    TQuarnel& operator=(const TQuarnel&) = delete;

    serial::ComPort* ApdComPort1;         // the serial link to the receiver
    platform::TEdit* Edit1;               // the frequency entry, in MHz
    platform::TLabel* Label1;             // "Frequency": names the entry
    platform::TButton* Button1;           // "Set": sends the entry's frequency
    platform::TButton* Button2;           // "Initialize": sends the Initialize sequence
    platform::TButton* Button3;           // "^": volume up one step
    platform::TButton* Button4;           // "v": volume down one step
    platform::TLabel* Label2;             // "Volume": names the two volume buttons
    platform::TRadioGroup* RadioGroup1;   // "Mode": LSB, USB, AM, CW, NFM, WFM
    platform::TRadioGroup* RadioGroup2;   // "Filter": 3 to 230 KHz
    platform::TMainMenu* MainMenu1;       // the menu bar
    platform::TMenuItem* Menu1;           // "Menu"
    platform::TMenuItem* Setup1;          // "Setup": shows the setup window
    platform::TMenuItem* About1;          // "About": the About box
    platform::TRadioGroup* RadioGroup3;   // "AGC": Off, On
    platform::TRadioGroup* RadioGroup4;   // "NB": Off, On
    platform::TRadioGroup* RadioGroup5;   // "ATT": Off, On
    platform::TTrackBar* TrackBar1;       // the IF shift, 0..256, centre 128
    platform::TLabel* Label3;             // "IF Shift = n": the shift the track bar gives
    platform::TButton* Button6;           // "<<": tune down ten steps
    platform::TButton* Button7;           // "<": tune down one step
    platform::TButton* Button8;           // ">": tune up one step
    platform::TButton* Button9;           // ">>": tune up ten steps
    platform::TButton* Button5;           // "Off": switches the receiver off
    platform::TMenuItem* RemoteControl1;  // "Remote Control": switches the listener
    platform::TMenuItem* Memories1;       // "Memories": shows the Memories window (Ctrl+M)
    platform::TMenuItem* Schedule1;       // "Schedule": shows the Schedule window
    TRemoteControl* RemoteControl;        // tuning from other programs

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
    void Memories1Click(QObject* Sender);
    void Schedule1Click(QObject* Sender);
    void About1Click(QObject* Sender);

    // The receiver as the panel knows it.
    model::ReceiverModel& Model() { return *model_; }
    // The memories, read from their file when first needed.
    TMemoryList& MemoryList() { return *memories_; }
    // The Memories window; null until it is first opened.
    TMemoriesWindow* MemoriesWindow() const { return memoriesWindow_; }
    // The Schedule window, with the schedule it reads; null until it is first opened.
    TScheduleWindow* ScheduleWindow() const { return scheduleWindow_; }

private:
    void buildFromDefinition(std::unique_ptr<serial::SerialDevice> device);
    void wireEvents();
    // Names and descriptions for assistive technology.
    void describeControls();
    // Shows what a change made elsewhere (a remote client, a memory) did to the model.
    void ShowModel(model::Change change);
    // Leaving the entry box shows the frequency last sent, when one came while the user typed.
    void Edit1Exit(QObject* Sender);

    std::unique_ptr<model::ReceiverModel> model_;
    std::unique_ptr<TMemoryList> memories_;
    TMemoriesWindow* memoriesWindow_ = nullptr;
    std::unique_ptr<TScheduleList> schedule_;
    TScheduleWindow* scheduleWindow_ = nullptr;
    // A frequency came from elsewhere while the user was typing in the entry box.
    bool frequencyWaiting_ = false;

    // FormCreate's and FormShow's restore: each failure shown once for the whole start-up.
    StartupRestore restore_;
};

// The one main window, set by the entry sequence before the window's creation handler runs.
extern TQuarnel* Quarnel;

// The lines click tuning watches: CTS, DSR and DCD (not the ring indicator), 176 in all.
constexpr std::uint8_t kClickTuneLines =
    serial::ModemLine::Cts | serial::ModemLine::Dsr | serial::ModemLine::Dcd;

// Label3's caption for a track bar position: the IF shift it gives ("IF Shift = -3").
QString IfShiftCaption(std::int32_t position);

// Shared routines: every command reaches the wire through SendCommand.
void SendCommand(const std::string& text, std::uint16_t count);
void SendFrequencyCommand();
void SendVolumeCommand();
void StepFrequencyUp();
void StepFrequencyDown();
// `steps` steps of FreqStep (down when negative) in one command, landing where as many single
// steps would.
void StepFrequencyBy(int steps);
void RearmStatusTrigger();
