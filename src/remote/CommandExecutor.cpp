/*
 * Carries out one parsed request on the receiver and builds its reply. Execute turns away a
 * request that was read with an error or names a foreign VFO, then Run picks the handler by
 * command, and whatever a handler throws ends as a code in Execute. Handlers parse their arguments
 * before they change the receiver, so a value that does not parse leaves it as it was. The one
 * thing kept between requests is the mode name that SetMode stores and ModeName answers.
 */
#include "remote/CommandExecutor.h"

#include <cstdio>
#include <exception>

#include "core/Conversions.h"
#include "remote/Vocabulary.h"
#include "serial/LinkError.h"

namespace remote {
namespace {

Reply Done() {
    return {kOk, {}};
}

Reply Error(int code) {
    return {code, {}};
}

Reply Values(std::vector<std::string> values) {
    return {kOk, std::move(values)};
}

std::string Bit(bool on) {
    return on ? "1" : "0";
}

// Only the answer "0" is the panel's (no split, no PTT, no lock); any other number asks for
// what the receiver does not have.
Reply OnlyZero(const std::string& value) {
    const std::optional<bool> on = ParseSwitch(value);
    // Unreadable text is a bad parameter, while a readable "on" is a well-formed wish that cannot
    // be met, so the two get different codes.
    if (!on) return Error(kInvalidParameter);
    return *on ? Error(kNotAvailable) : Done();
}

// The request as the client sent it, for the log.
std::string RequestText(const Request& request) {
    std::string text = request.row ? std::string(request.row->longName) : request.name;
    if (!request.echo.empty()) text.append(" ").append(request.echo);
    return text;
}

}  // namespace

Reply CommandExecutor::Execute(const Request& request) {
    // Run dereferences the row, so a request without one must stop here; it answers its own error
    // code, even when that is kOk.
    if (request.error != kOk || !request.row) return Error(request.error);
    // An empty name means the client named no VFO. The test stands before Run so that it holds for
    // every command alike.
    if (!request.vfo.empty() && !IsOwnVfo(request.vfo)) return Error(kInvalidParameter);
    try {
        return Run(request);
    } catch (const serial::LinkError&) {
        return Error(kLinkFailed);
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "quarnel: remote command \"%s\" failed: %s\n",
                     RequestText(request).c_str(), fault.what());
    } catch (...) {
        std::fprintf(stderr, "quarnel: remote command \"%s\" failed: unknown exception\n",
                     RequestText(request).c_str());
    }
    return Error(kInternalError);
}

Reply CommandExecutor::Run(const Request& request) {
    // The handlers index args without looking at its size: a request must arrive here with every
    // argument its command reads. Only the passband of SetMode is optional.
    const std::vector<std::string>& args = request.args;
    switch (request.row->command) {
        case Command::SetFreq:
            return SetFrequency(request);
        case Command::GetFreq:
            return GetFrequency();
        case Command::SetMode:
            return SetMode(request);
        case Command::GetMode:
            return GetMode();
        case Command::SetVfo:
            return IsOwnVfo(args[0]) ? Done() : Error(kInvalidParameter);
        case Command::GetVfo:
        case Command::GetVfoList:
            return Values({std::string(kVfoName)});
        case Command::SetSplitVfo:
        case Command::SetPtt:
            return OnlyZero(args[0]);
        case Command::GetSplitVfo:
            return Values({"0", std::string(kVfoName)});
        case Command::GetPtt:
        case Command::ChkVfo:
        case Command::GetLockMode:
            return Values({"0"});
        case Command::SetLevel:
        case Command::SetFunc:
            return SetLevel(request);
        case Command::GetLevel:
        case Command::GetFunc:
            return GetLevel(request);
        case Command::GetInfo:
            return Values({"Quarnel"});
        case Command::GetDcd:
            return Error(kNotAvailable);
        case Command::SetMem:
            return SetMemory(request);
        case Command::GetMem:
            return GetMemory();
        case Command::SetPowerstat:
            return SetPowerstat(request);
        case Command::GetPowerstat:
            return Values({"1"});
        case Command::SetLockMode:
            return OnlyZero(args[0]);
        case Command::GetVfoInfo:
            return GetVfoInfo();
        case Command::DumpState:
            return Values(DumpState());
        case Command::Quit:
            break;
    }
    return Done();  // a quit answers nothing
}

Reply CommandExecutor::SetFrequency(const Request& request) {
    const std::optional<std::int32_t> hz = ParseFrequencyHz(request.args[0]);
    if (!hz) return Error(kInvalidParameter);
    receiver_.Tune(*hz);
    return Done();
}

Reply CommandExecutor::GetFrequency() const {
    const std::optional<std::int32_t> hz = receiver_.FrequencyHz();
    // An error, since a reply of 0 would read as a real frequency of 0 Hz.
    if (!hz) return Error(kInvalidParameter);
    return Values({core::IntToStr(*hz)});
}

Reply CommandExecutor::SetMode(const Request& request) {
    const std::optional<int> mode = ModeForName(request.args[0]);
    if (!mode) return Error(kInvalidParameter);
    // No passband asks for the mode's normal filter, as 0 does.
    const Passband passband =
        FilterForPassband(request.args.size() > 1 ? request.args[1] : "0", *mode);
    if (!passband.valid) return Error(kInvalidParameter);
    // Both tests compare with the receiver as it is now, so a client that repeats the current mode
    // and filter sends nothing. A valid passband without a filter counts as no filter change.
    const bool modeChanges = *mode != receiver_.Mode();
    const bool filterChanges = passband.filter && *passband.filter != receiver_.Filter();
    // Either change sends the frequency again, one command for both: the panel needs a
    // frequency to send.
    if (modeChanges || filterChanges) {
        if (!receiver_.FrequencyHz()) return Error(kInvalidParameter);
        receiver_.SetModeAndFilter(*mode, filterChanges ? passband.filter : std::nullopt);
    }
    // The count is read after SetModeAndFilter so that it includes this change: if it goes from 7
    // to 8, 8 is stored and the name holds until the count moves on. Read earlier, 7 would not
    // match and the plain name would be answered at once. The name is stored even when nothing was
    // sent, since two names may stand for one mode.
    clientModeName_ = ClientModeName{request.args[0], receiver_.ModeChanges()};
    return Done();
}

std::string CommandExecutor::ModeName() const {
    // Comparing counts rather than modes also drops the name when the mode was changed and then
    // changed back.
    if (clientModeName_ && clientModeName_->modeChanges == receiver_.ModeChanges())
        return clientModeName_->name;
    return std::string(PlainModeName(receiver_.Mode()));
}

Reply CommandExecutor::GetMode() const {
    return Values({ModeName(), core::IntToStr(FilterWidthHz(receiver_.Filter()))});
}

// set_level and set_func.
Reply CommandExecutor::SetLevel(const Request& request) {
    const std::string& name = request.args[0];
    const std::string& value = request.args[1];
    const bool function = request.row->command == Command::SetFunc;
    // The volume is a number and exists as a level only; under set_func the same name goes to the
    // switch lookup like any other.
    if (!function && name == kVolumeLevel) {
        const std::optional<int> level = ParseLevel(value);
        if (!level) return Error(kInvalidParameter);
        receiver_.SetVolume(*level);
        return Done();
    }
    // The name is looked up before the value is read, so an unknown name answers kNotAvailable
    // even with a bad value.
    const std::optional<receiver::Switch> which = SwitchForName(name, function);
    if (!which) return Error(kNotAvailable);
    const std::optional<bool> on = ParseSwitch(value);
    if (!on) return Error(kInvalidParameter);
    receiver_.SetSwitch(*which, *on);
    return Done();
}

// get_level and get_func.
Reply CommandExecutor::GetLevel(const Request& request) const {
    const std::string& name = request.args[0];
    const bool function = request.row->command == Command::GetFunc;
    if (!function && name == kVolumeLevel) return Values({FormatLevel(receiver_.Volume())});
    const std::optional<receiver::Switch> which = SwitchForName(name, function);
    if (!which) return Error(kNotAvailable);
    return Values({Bit(receiver_.SwitchOn(*which))});
}

Reply CommandExecutor::SetMemory(const Request& request) {
    // Text that is no number becomes -1 and is refused by the same test as a negative location,
    // before RecallMemory is asked.
    const int location = core::StrToIntDef(request.args[0], -1);
    if (location < 0 || !receiver_.RecallMemory(location)) return Error(kInvalidParameter);
    return Done();
}

Reply CommandExecutor::GetMemory() const {
    const std::optional<int> location = receiver_.RecalledMemory();
    if (!location) return Error(kInvalidParameter);
    return Values({core::IntToStr(*location)});
}

Reply CommandExecutor::SetPowerstat(const Request& request) {
    if (request.args[0] == "0") {
        receiver_.Off();
        return Done();
    }
    if (request.args[0] == "1") {
        receiver_.Initialize();
        return Done();
    }
    return Error(kInvalidParameter);
}

Reply CommandExecutor::GetVfoInfo() const {
    const std::optional<std::int32_t> hz = receiver_.FrequencyHz();
    if (!hz) return Error(kInvalidParameter);
    // Mode name and width come from the same calls as in GetMode, so both replies agree for the
    // same receiver state.
    return Values({core::IntToStr(*hz), ModeName(),
                   core::IntToStr(FilterWidthHz(receiver_.Filter())), "0", "0"});
}

}  // namespace remote
