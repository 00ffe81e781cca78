// The main window's handlers: lifecycle, receiver controls, tuning, click tuning and the menu.
#include "Quarnel_1.h"

#include <algorithm>

#include "Quarnel_2.h"
#include "SettingsBlock.h"
#include "core/Conversions.h"
#include "core/Exception.h"
#include "core/Sleep.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "receiver/Commands.h"

using namespace platform;

namespace {

constexpr int kVolumeMax = 255;

// Runs one restore step of the start-up; a failure is shown and the restore goes on, so a
// missing port or a stored text that is not a number costs no other setting. A failure with the
// message already shown (the same port, the same text) is not shown a second time.
class RestoreSteps {
public:
    template <class Step>
    void run(Step&& step) {
        try {
            step();
        } catch (const std::exception& error) {
            if (error.what() == lastShown_) return;
            lastShown_ = error.what();
            Application().HandleException(error);
        }
    }

private:
    std::string lastShown_;
};

}  // namespace

void TQuarnel::FormCreate(QObject*) {
    RestoreSteps restore;
    // The stored port is applied before anything opens the link, so that no command ever goes
    // to a port the user did not choose.
    try {
        RunSettingsBlock(Registry, kStartupKey, [this](settings::TRegistry& registry) {
            const int stored = core::StrToIntDef(registry.ReadString("Com. Port"), 0);
            const QStringList ports = TQuarnel2::PortItems();
            if (stored >= 0 && stored < ports.size())
                ApdComPort1->SetComNumber(
                    static_cast<std::uint16_t>(core::StrToInt(ports[stored].toStdString())));
        });
    } catch (const core::Exception&) {
        // A value that cannot be read here is reported by FormShow, which reads it again.
    }
    // The trigger is added even when the port cannot be opened yet; it watches from the first
    // open that succeeds.
    StatusTriggerHandle = ApdComPort1->AddStatusTrigger(serial::ComPort::kStatusTrigger);
    restore.run([] { RearmStatusTrigger(); });

    RunSettingsBlock(Registry, kStartupKey, [&](settings::TRegistry& registry) {
        std::string frequency = registry.ReadString("Frequency");
        Edit1->SetText(QString::fromStdString(frequency.empty() ? "145.312" : frequency));
        TRadioGroup* const groups[] = {RadioGroup1, RadioGroup2, RadioGroup3, RadioGroup4,
                                       RadioGroup5};
        const char* const names[] = {"Mode", "Filter", "AGC", "NB", "ATT"};
        for (std::size_t i = 0; i < std::size(groups); ++i) {
            const int index = core::StrToIntDef(registry.ReadString(names[i]), 0);
            restore.run([&] { groups[i]->SetItemIndex(index); });
        }
    });
    RunSettingsBlock(Registry, kFormPositionsKey, [this](settings::TRegistry& registry) {
        SetTop(core::StrToIntDef(registry.ReadString("Form1.Top"), 50));
        SetLeft(core::StrToIntDef(registry.ReadString("Form1.Left"), 50));
    });
}

void TQuarnel::FormShow(QObject*) {
    RunSettingsBlock(Registry, kStartupKey, [this](settings::TRegistry& registry) {
        const auto selectStored = [&registry](TListBox* list, const char* name) {
            list->SetItemIndex(core::StrToIntDef(registry.ReadString(name), 0));
            return TQuarnel2::SelectedNumber(list);
        };
        VolumeStep = selectStored(Quarnel2->ListBox1, "Volume Step");
        FreqStep = static_cast<std::uint32_t>(selectStored(Quarnel2->ListBox2, "Freq. Step"));
        ComPortNumber = selectStored(Quarnel2->ListBox3, "Com. Port");
        ApdComPort1->SetComNumber(static_cast<std::uint16_t>(ComPortNumber));
        ClickTune = registry.ReadString("Click Tune") != "false";
        // The setup window shows the choice in force, so a Save keeps it.
        Quarnel2->RadioGroup1->SetItemIndex(ClickTune ? 1 : 0);
    });
}

void TQuarnel::FormClose(QObject*, TCloseAction&) {
    ApdComPort1->SetOpen(false);
    // The program can always be closed: a store that cannot be written is reported once and the
    // close goes on (the rest of the writes would only fail the same way).
    try {
        RunSettingsBlock(Registry, kStartupKey, [this](settings::TRegistry& registry) {
            registry.WriteString("Frequency", Edit1->Text().toStdString());
            registry.WriteString("Mode", core::IntToStr(RadioGroup1->ItemIndex()));
            registry.WriteString("Filter", core::IntToStr(RadioGroup2->ItemIndex()));
            registry.WriteString("AGC", core::IntToStr(RadioGroup3->ItemIndex()));
            registry.WriteString("NB", core::IntToStr(RadioGroup4->ItemIndex()));
            registry.WriteString("ATT", core::IntToStr(RadioGroup5->ItemIndex()));
        });
        if (Quarnel->WindowState() != TWindowState::wsNormal) return;
        RunSettingsBlock(Registry, kFormPositionsKey, [](settings::TRegistry& registry) {
            registry.WriteString("Form1.Top", core::IntToStr(Quarnel->Top()));
            registry.WriteString("Form1.Left", core::IntToStr(Quarnel->Left()));
        });
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

void TQuarnel::Edit1KeyPress(QObject*, char& Key) {
    const bool hasSeparator = Edit1->Text().contains('.');
    const bool accepted =
        (Key >= '0' && Key <= '9') || Key == '\b' || (Key == '.' && !hasSeparator);
    if (!accepted) Key = '\0';
}

void TQuarnel::Button1Click(QObject*) {
    SendFrequencyCommand();
}

void TQuarnel::Button2Click(QObject*) {
    for (const std::string& command : receiver::InitializeSequence())
        SendCommand(command, static_cast<std::uint16_t>(command.size()));
}

void TQuarnel::Button3Click(QObject*) {
    Volume = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{Volume} + VolumeStep, 0, kVolumeMax));
    SendVolumeCommand();
}

void TQuarnel::Button4Click(QObject*) {
    Volume = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{Volume} - VolumeStep, 0, kVolumeMax));
    SendVolumeCommand();
}

void TQuarnel::Button5Click(QObject*) {
    const std::string command = receiver::OffCommand();
    SendCommand(command, 6);
}

namespace {

// A step of ten times FreqStep; FreqStep is the same afterwards, also after an error.
template <class Step>
void TenFoldStep(Step&& step) {
    struct Restore {
        ~Restore() { FreqStep /= 10; }
    } restore;
    FreqStep *= 10;
    step();
}

}  // namespace

void TQuarnel::Button6Click(QObject*) {
    TenFoldStep(StepFrequencyDown);
}

void TQuarnel::Button7Click(QObject*) {
    StepFrequencyDown();
}

void TQuarnel::Button8Click(QObject*) {
    StepFrequencyUp();
}

void TQuarnel::Button9Click(QObject*) {
    TenFoldStep(StepFrequencyUp);
}

void TQuarnel::RadioGroup1Click(QObject*) {
    if (const auto mode = receiver::ModeText(RadioGroup1->ItemIndex())) CurrentMode = *mode;
    SendFrequencyCommand();
}

void TQuarnel::RadioGroup2Click(QObject*) {
    if (const auto filter = receiver::FilterText(RadioGroup2->ItemIndex())) CurrentFilter = *filter;
    SendFrequencyCommand();
}

void TQuarnel::RadioGroup3Click(QObject*) {
    SendCommand(receiver::AgcCommand(RadioGroup3->ItemIndex() != 0), 7);
}

void TQuarnel::RadioGroup4Click(QObject*) {
    SendCommand(receiver::NbCommand(RadioGroup4->ItemIndex() != 0), 7);
}

void TQuarnel::RadioGroup5Click(QObject*) {
    SendCommand(receiver::AttCommand(RadioGroup5->ItemIndex() != 0), 7);
}

void TQuarnel::TrackBar1Change(QObject*) {
    IFShift = TrackBar1->Position();
    Label3->SetCaption(QString::fromStdString("IF Shift = " + core::IntToStr(IFShift - 128)));
    SendCommand(receiver::IfShiftCommand(IFShift), 7);
}

void TQuarnel::ApdComPort1TriggerStatus(serial::ComPort*, std::uint16_t) {
    if (ClickTune) {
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
    // the setup window, or mending the entry box after an error, brings it straight back.
    RearmStatusTrigger();
}

void TQuarnel::Setup1Click(QObject*) {
    Quarnel2->SetVisible(true);
}

void TQuarnel::About1Click(QObject*) {
    MessageDlg(
        "Quarnel Ver 1.1 is written in C++ with Qt \n"
        "      by the Quarnel developers, Kavro \n"
        "      Last updated: 2004-01-04",
        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0);
}
