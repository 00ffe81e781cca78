#include "RemoteControl.h"

#include "Quarnel_1.h"
#include "core/Conversions.h"
#include "core/Exception.h"
#include "receiver/FrequencyText.h"

using remote::Command;
using remote::Reply;
using remote::Request;

namespace {

Reply Done() {
    return {remote::kOk, {}};
}

Reply Error(int code) {
    return {code, {}};
}

Reply Values(std::vector<std::string> values) {
    return {remote::kOk, std::move(values)};
}

std::string Bit(bool on) {
    return on ? "1" : "0";
}

// Runs the handlers of one set command. What fails now is the link (the requests are checked
// before): its error leaves the link closed, as after a local command.
template <class Action>
Reply Act(Action&& action) {
    try {
        action();
        return Done();
    } catch (const std::exception&) {
        return Error(remote::kLinkFailed);
    }
}

// Whether the entry box holds a frequency: a Mode or Filter change resends it.
bool EntryIsFrequency() {
    try {
        receiver::ConvertFrequency(Quarnel->Edit1->Text().toStdString());
        return true;
    } catch (const core::Exception&) {
        return false;
    }
}

// The Off/On group a level or function name stands for; null for a name the panel lacks.
platform::TRadioGroup* SwitchGroup(remote::Command command, std::string_view name) {
    const bool level = command == Command::SetLevel || command == Command::GetLevel;
    if (level && name == "AGC") return Quarnel->RadioGroup3;
    if (level && name == "ATT") return Quarnel->RadioGroup5;
    if (!level && name == "NB") return Quarnel->RadioGroup4;
    return nullptr;
}

Reply SetFrequency(const Request& request) {
    const std::optional<std::int32_t> hz = remote::ParseFrequencyHz(request.args[0]);
    if (!hz) return Error(remote::kInvalidParameter);
    return Act([&] {
        Quarnel->Edit1->SetText(QString::fromStdString(remote::EntryTextForHz(*hz)));
        Quarnel->Button1Click(Quarnel->Button1);
    });
}

Reply GetFrequency() {
    if (!FrequencyDigits.empty()) return Values({core::IntToStr(core::StrToInt(FrequencyDigits))});
    try {
        return Values(
            {core::IntToStr(receiver::ConvertFrequency(Quarnel->Edit1->Text().toStdString()).hz)});
    } catch (const core::Exception&) {
        return Error(remote::kInvalidParameter);
    }
}

Reply SetMode(const Request& request) {
    const std::optional<int> mode = remote::ModeIndexForName(request.args[0]);
    const remote::Passband passband =
        request.args.size() > 1 ? remote::FilterForPassband(request.args[1]) : remote::Passband{};
    if (!mode || !passband.valid) return Error(remote::kInvalidParameter);
    const bool modeChanges = *mode != Quarnel->RadioGroup1->ItemIndex();
    const bool filterChanges =
        passband.filterIndex && *passband.filterIndex != Quarnel->RadioGroup2->ItemIndex();
    if ((modeChanges || filterChanges) && !EntryIsFrequency())
        return Error(remote::kInvalidParameter);
    return Act([&] {
        Quarnel->RadioGroup1->SetItemIndex(*mode);
        if (passband.filterIndex) Quarnel->RadioGroup2->SetItemIndex(*passband.filterIndex);
    });
}

// set_level and set_func.
Reply SetLevel(const Request& request) {
    const std::string& name = request.args[0];
    const std::string& value = request.args[1];
    if (request.row->command == Command::SetLevel && name == "AF") {
        const std::optional<int> level = remote::ParseLevel(value);
        if (!level) return Error(remote::kInvalidParameter);
        return Act([&] {
            Volume = *level;
            SendVolumeCommand();
        });
    }
    platform::TRadioGroup* group = SwitchGroup(request.row->command, name);
    if (!group) return Error(remote::kNotAvailable);
    const std::optional<bool> on = remote::ParseSwitch(value);
    if (!on) return Error(remote::kInvalidParameter);
    return Act([&] { group->SetItemIndex(*on ? 1 : 0); });
}

// get_level and get_func.
Reply GetLevel(const Request& request) {
    const std::string& name = request.args[0];
    if (request.row->command == Command::GetLevel && name == "AF")
        return Values({remote::FormatLevel(Volume)});
    platform::TRadioGroup* group = SwitchGroup(request.row->command, name);
    if (!group) return Error(remote::kNotAvailable);
    return Values({Bit(group->ItemIndex() > 0)});
}

}  // namespace

TRemoteControl::TRemoteControl(platform::TMenuItem* item, QObject* parent)
    : QObject(parent),
      listener_(
          item, [this](const Request& request) { return Execute(request); }, nullptr) {}

Reply TRemoteControl::Execute(const Request& request) {
    if (!request.vfo.empty() && !remote::IsOwnVfo(request.vfo))
        return Error(remote::kInvalidParameter);
    const std::vector<std::string>& args = request.args;
    switch (request.row->command) {
        case Command::SetFreq:
            return SetFrequency(request);
        case Command::GetFreq:
            return GetFrequency();
        case Command::SetMode:
            return SetMode(request);
        case Command::GetMode:
            return Values({std::string(remote::NameForMode(CurrentMode)),
                           core::IntToStr(remote::FilterWidthForText(CurrentFilter))});
        case Command::SetVfo:
            return remote::IsOwnVfo(args[0]) ? Done() : Error(remote::kInvalidParameter);
        case Command::GetVfo:
            return Values({std::string(remote::kVfoName)});
        case Command::SetSplitVfo:
            return args[0] == "0" ? Done() : Error(remote::kNotAvailable);
        case Command::GetSplitVfo:
            return Values({"0", std::string(remote::kVfoName)});
        case Command::SetPtt:
            return args[0] == "0" ? Done() : Error(remote::kNotAvailable);
        case Command::GetPtt:
            return Values({"0"});
        case Command::SetLevel:
        case Command::SetFunc:
            return SetLevel(request);
        case Command::GetLevel:
        case Command::GetFunc:
            return GetLevel(request);
        case Command::GetInfo:
            return Values({"Quarnel"});
        case Command::SetPowerstat:
            if (args[0] == "0") return Act([] { Quarnel->Button5Click(Quarnel->Button5); });
            if (args[0] == "1") return Act([] { Quarnel->Button2Click(Quarnel->Button2); });
            return Error(remote::kInvalidParameter);
        case Command::GetPowerstat:
            return Values({"1"});
        case Command::ChkVfo:
            return Values({"0"});
        case Command::DumpState:
            return Values(remote::DumpState());
        case Command::Quit:
            break;
    }
    return Error(remote::kNotImplemented);
}
