// The main window's handlers: lifecycle, receiver controls, tuning, click tuning and the menu.
#include "main-window/Quarnel_1.h"

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/Conversions.h"
#include "core/Exception.h"
#include "core/Sleep.h"
#include "memories-window/MemoriesWindow.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"
#include "schedule-window/ScheduleWindow.h"
#include "schedule/ScheduleList.h"
#include "settings/SettingsBlock.h"
#include "setup-window/Quarnel_2.h"

using namespace platform;

namespace {

constexpr int kVolumeMax = 255;
// Enter and Ctrl+A as the entry box's key filter sees them.
constexpr char kEnterKey = 13;
constexpr char kSelectAllKey = 1;

}  // namespace

void TQuarnel::FormCreate(QObject*) {
    // The stored port is applied before anything opens the link, so that no command ever goes
    // to a port the user did not choose.
    try {
        RunSettingsBlock(Registry, settings::kStartup, [this](settings::TRegistry& registry) {
            const int stored = settings::Read(registry, settings::kComPort);
            const QStringList ports = TQuarnel2::PortItems();
            if (stored >= 0 && stored < ports.size())
                ApdComPort1->SetComNumber(
                    static_cast<std::uint16_t>(core::StrToInt(ports[stored].toStdString())));
        });
    } catch (const core::Exception&) {  // NOLINT(bugprone-empty-catch): told by FormShow
        // A value that cannot be read here is reported by FormShow, which reads it again.
    }
    // The trigger is added even when the port cannot be opened yet; it watches from the first
    // open that succeeds.
    Model().State().StatusTriggerHandle =
        ApdComPort1->AddStatusTrigger(serial::ComPort::kStatusTrigger);
    restore_.Run([] { RearmStatusTrigger(); });

    // A value that cannot be read is shown and takes its default; the later ones still load, so
    // the close writes back what was stored.
    RunSettingsBlock(Registry, settings::kStartup, [&](settings::TRegistry& registry) {
        Edit1->SetText(QString::fromStdString(restore_.Read(registry, settings::kFrequency)));
        TRadioGroup* const groups[] = {RadioGroup1, RadioGroup2, RadioGroup3, RadioGroup4,
                                       RadioGroup5};
        const settings::NumberValue* const values[] = {
            &settings::kMode, &settings::kFilter, &settings::kAgc, &settings::kNb, &settings::kAtt};
        for (std::size_t i = 0; i < std::size(groups); ++i) {
            const int index = restore_.Read(registry, *values[i]);
            restore_.Run([&] { groups[i]->SetItemIndex(index); });
        }
    });
    // Before anything is sent, the frequency the panel knows is the one the entry starts with.
    if (!Model().State().FrequencyHz) {
        try {
            Model().State().FrequencyHz =
                receiver::ConvertFrequency(Edit1->Text().toStdString()).hz;
        } catch (const core::Exception&) {  // NOLINT(bugprone-empty-catch): none is known then
        }
    }
    RunSettingsBlock(Registry, settings::kFormPositions, [this](settings::TRegistry& registry) {
        SetTop(restore_.Read(registry, settings::kForm1Top));
        SetLeft(restore_.Read(registry, settings::kForm1Left));
    });
    RemoteControl->Server().Restore();
}

void TQuarnel::FormShow(QObject*) {
    // The setup window's Save puts its values in force here.
    Quarnel2->OnSave = [this](const model::SetupValues& values) { Model().ApplySetup(values); };
    RunSettingsBlock(Registry, settings::kStartup, [this](settings::TRegistry& registry) {
        // The number of the list's stored item. A stored value that selects no item (or cannot be
        // read) is shown, and the list then takes its default item: the setup window shows what
        // is in force, and its Save works.
        const auto selectStored = [&](TListBox* list, const settings::NumberValue& value) {
            int number = 0;
            const bool restored = restore_.Run([&] {
                list->SetItemIndex(settings::Read(registry, value));
                number = TQuarnel2::SelectedNumber(list);
            });
            if (restored) return number;
            list->SetItemIndex(value.fallback);
            return TQuarnel2::SelectedNumber(list);
        };
        model::ReceiverState& state = Model().State();
        state.VolumeStep = selectStored(Quarnel2->ListBox1, settings::kVolumeStep);
        state.FreqStep =
            static_cast<std::uint32_t>(selectStored(Quarnel2->ListBox2, settings::kFreqStep));
        const int port = selectStored(Quarnel2->ListBox3, settings::kComPort);
        restore_.Run([&] { ApdComPort1->SetComNumber(static_cast<std::uint16_t>(port)); });
        // A value that cannot be read is shown and reads as missing: click tuning on.
        state.ClickTune = restore_.Read(registry, settings::kClickTune) != settings::kClickTuneOff;
        // The setup window shows the choice in force, so a Save keeps it.
        Quarnel2->RadioGroup1->SetItemIndex(state.ClickTune ? 1 : 0);
    });
}

void TQuarnel::FormClose(QObject*, TCloseAction&) {
    // No client may open the link again once it is closed.
    RemoteControl->Server().Stop();
    ApdComPort1->SetOpen(false);
    // The program can always be closed: a store that cannot be written is reported once and the
    // close goes on (the rest of the writes would only fail the same way). The values are
    // stored in one save.
    try {
        settings::TWriteBatch batch;
        RunSettingsBlock(Registry, settings::kStartup, [this](settings::TRegistry& registry) {
            settings::Write(registry, settings::kFrequency, Edit1->Text().toStdString());
            settings::Write(registry, settings::kMode, RadioGroup1->ItemIndex());
            settings::Write(registry, settings::kFilter, RadioGroup2->ItemIndex());
            settings::Write(registry, settings::kAgc, RadioGroup3->ItemIndex());
            settings::Write(registry, settings::kNb, RadioGroup4->ItemIndex());
            settings::Write(registry, settings::kAtt, RadioGroup5->ItemIndex());
        });
        if (Quarnel->WindowState() == TWindowState::wsNormal) {
            RunSettingsBlock(Registry, settings::kFormPositions, [](settings::TRegistry& registry) {
                settings::Write(registry, settings::kForm1Top, Quarnel->Top());
                settings::Write(registry, settings::kForm1Left, Quarnel->Left());
            });
            // The Memories and Schedule windows' places come last, each in a key of its own: a
            // failure there costs none of the values above.
            if (memoriesWindow_) memoriesWindow_->StorePlace();
            if (scheduleWindow_) scheduleWindow_->StorePlace();
        }
        batch.Commit();
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

void TQuarnel::Edit1KeyPress(QObject* Sender, char& Key) {
    // Enter sends the entry, as Set does; Ctrl+A goes to the box, which selects its whole text.
    if (Key == kEnterKey) {
        Key = '\0';
        Button1Click(Sender);
        return;
    }
    if (Key == kSelectAllKey) return;
    // Only a "." needs the text read: a key costs the same however long the text is.
    const bool accepted =
        (Key >= '0' && Key <= '9') || Key == '\b' || (Key == '.' && !Edit1->Text().contains('.'));
    if (!accepted) Key = '\0';
}

void TQuarnel::Button1Click(QObject*) {
    SendFrequencyCommand();
    // What the user typed is now the frequency last sent.
    frequencyWaiting_ = false;
}

void TQuarnel::Button2Click(QObject*) {
    Model().Initialize();
}

void TQuarnel::Button3Click(QObject*) {
    model::ReceiverState& state = Model().State();
    state.Volume = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{state.Volume} + state.VolumeStep, 0, kVolumeMax));
    SendVolumeCommand();
}

void TQuarnel::Button4Click(QObject*) {
    model::ReceiverState& state = Model().State();
    state.Volume = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{state.Volume} - state.VolumeStep, 0, kVolumeMax));
    SendVolumeCommand();
}

void TQuarnel::Button5Click(QObject*) {
    Model().Off();
}

namespace {

// The ten-fold buttons' step: `times` times FreqStep (at most what FreqStep can hold) as one
// step; FreqStep is the same afterwards, also after an error.
template <class Step>
void ScaledStep(std::uint32_t times, Step&& step) {
    std::uint32_t& freqStep = Quarnel->Model().State().FreqStep;
    struct Restore {
        std::uint32_t& freqStep;
        std::uint32_t kept;
        ~Restore() { freqStep = kept; }
    } restore{freqStep, freqStep};
    freqStep = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        std::uint64_t{freqStep} * times, std::numeric_limits<std::uint32_t>::max()));
    step();
}

}  // namespace

void TQuarnel::Button6Click(QObject*) {
    ScaledStep(10, StepFrequencyDown);
}

void TQuarnel::Button7Click(QObject*) {
    StepFrequencyDown();
}

void TQuarnel::Button8Click(QObject*) {
    StepFrequencyUp();
}

void TQuarnel::Button9Click(QObject*) {
    ScaledStep(10, StepFrequencyUp);
}

void TQuarnel::Edit1Step(QObject*, int Steps) {
    // One command however many steps: Steps times FreqStep away.
    StepFrequencyBy(Steps);
}

void TQuarnel::RadioGroup1Click(QObject*) {
    Model().SetModeIndex(RadioGroup1->ItemIndex());
    SendFrequencyCommand();
}

void TQuarnel::RadioGroup2Click(QObject*) {
    Model().SetFilterIndex(RadioGroup2->ItemIndex());
    SendFrequencyCommand();
}

void TQuarnel::RadioGroup3Click(QObject*) {
    Model().State().Agc = RadioGroup3->ItemIndex() != 0;
    SendCommand(receiver::AgcCommand(Model().State().Agc), receiver::kSwitchCommandBytes);
}

void TQuarnel::RadioGroup4Click(QObject*) {
    Model().State().Nb = RadioGroup4->ItemIndex() != 0;
    SendCommand(receiver::NbCommand(Model().State().Nb), receiver::kSwitchCommandBytes);
}

void TQuarnel::RadioGroup5Click(QObject*) {
    Model().State().Att = RadioGroup5->ItemIndex() != 0;
    SendCommand(receiver::AttCommand(Model().State().Att), receiver::kSwitchCommandBytes);
}

namespace {

// Whether the entry box's text reads as `hz`.
bool EntryReads(const QString& text, std::int32_t hz) {
    try {
        return receiver::ConvertFrequency(text.toStdString()).hz == hz;
    } catch (const core::Exception&) {
        return false;
    }
}

}  // namespace

QString IfShiftCaption(std::int32_t position) {
    return QString::fromStdString("IF Shift = " + core::IntToStr(position - model::kIfShiftCentre));
}

void TQuarnel::TrackBar1Change(QObject*) {
    std::int32_t& shift = Model().State().IFShift;
    shift = TrackBar1->Position();
    Label3->SetCaption(IfShiftCaption(shift));
    SendCommand(receiver::IfShiftCommand(shift), receiver::kLevelCommandBytes);
}

void TQuarnel::ApdComPort1TriggerStatus(serial::ComPort*, std::uint16_t) {
    if (Model().State().ClickTune) {
        core::Sleep(100);
        // A failed step (an entry that is not a number, a port that fails) is shown right here,
        // while the trigger is still disarmed: no report can raise a second box meanwhile, and
        // the arming below waits until the box is closed.
        Application().TryDispatch([this] {
            if (!ApdComPort1->GetCTS()) StepFrequencyUp();
            if (!ApdComPort1->GetDCD()) StepFrequencyDown();
        });
    }
    // Armed again on every path, so click tuning never dies silently: switching it on later in
    // the setup window, or mending the entry box after an error, brings it straight back. A step
    // that lost the link (the device gone, a port that will not open) has shown its box and left
    // the link closed; it stays closed, the trigger armed, until a later command opens it, rather
    // than opening it again here for a second box.
    if (ApdComPort1->Open())
        RearmStatusTrigger();
    else
        ApdComPort1->SetStatusTriggerWithoutOpen(Model().State().StatusTriggerHandle,
                                                 kClickTuneLines, true);
}

void TQuarnel::Setup1Click(QObject*) {
    Quarnel2->SetVisible(true);
}

void TQuarnel::RemoteControl1Click(QObject*) {
    RemoteControl->Server().Switch();
}

void TQuarnel::Memories1Click(QObject*) {
    if (!memoriesWindow_) memoriesWindow_ = new TMemoriesWindow(*memories_, this);
    memoriesWindow_->Open();
}

void TQuarnel::Schedule1Click(QObject*) {
    if (!scheduleWindow_) {
        schedule_ = std::make_unique<TScheduleList>(ScheduleFilePath());
        scheduleWindow_ = new TScheduleWindow(*schedule_, *model_, *memories_, this);
    }
    scheduleWindow_->Open();
}

void TQuarnel::ShowModel(model::Change change) {
    const model::ReceiverState& state = Model().State();
    switch (change) {
        case model::Change::Frequency:
            // The box belongs to the user while they type in it: the frequency waits until they
            // press Set or leave the box.
            if (Edit1->hasFocus() && (Edit1->isModified() || Edit1->hasSelectedText())) {
                frequencyWaiting_ = true;
            } else if (state.FrequencyHz) {
                // A text that reads as that frequency already is left as it is.
                if (!EntryReads(Edit1->Text(), *state.FrequencyHz))
                    Edit1->SetText(QString::fromStdString(
                        receiver::FormatFrequencyTextWholeHz(*state.FrequencyHz)));
                frequencyWaiting_ = false;
            }
            break;
        case model::Change::ModeAndFilter:
            RadioGroup1->ShowItemIndex(Model().ModeIndex());
            RadioGroup2->ShowItemIndex(Model().FilterIndex());
            break;
        case model::Change::Switches:
            RadioGroup3->ShowItemIndex(state.Agc ? 1 : 0);
            RadioGroup4->ShowItemIndex(state.Nb ? 1 : 0);
            RadioGroup5->ShowItemIndex(state.Att ? 1 : 0);
            break;
        case model::Change::Levels:
            // The volume has no control of its own to show it.
            TrackBar1->SetPosition(state.IFShift);
            Label3->SetCaption(IfShiftCaption(state.IFShift));
            break;
    }
}

void TQuarnel::Edit1Exit(QObject*) {
    // Set takes what was typed: pressing it moves the focus there first.
    if (!frequencyWaiting_ || QApplication::focusWidget() == Button1) return;
    frequencyWaiting_ = false;
    if (const auto hz = Model().State().FrequencyHz)
        Edit1->SetText(QString::fromStdString(receiver::FormatFrequencyTextWholeHz(*hz)));
}

void TQuarnel::About1Click(QObject*) {
    MessageDlg(
        "Quarnel Ver 1.1 is written in C++ with Qt \n"
        "      by the Quarnel developers, Kavro \n"
        "      Last updated: 2004-01-04",
        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
}
