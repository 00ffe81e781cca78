#include "receiver/Commands.h"

#include <algorithm>

#include "core/Conversions.h"
#include "core/Exception.h"

namespace receiver {
namespace {

template <std::size_t N>
std::string CodeFor(const std::array<ChoiceRow, N>& table, std::string_view text,
                    std::string_view fallback)
{
    for (const ChoiceRow& row : table) {
        if (row.text == text) return std::string(row.code);
    }
    return std::string(fallback);
}

template <std::size_t N>
std::optional<ChoiceRow> RowAt(const std::array<ChoiceRow, N>& table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N) return std::nullopt;
    return table[static_cast<std::size_t>(index)];
}

template <std::size_t N>
std::optional<int> IndexForCode(const std::array<ChoiceRow, N>& table, std::string_view code)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].code == code) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string Line(std::string text)
{
    text.append(kLineEnd);
    return text;
}

std::string Join(std::string_view a, std::string_view b)
{
    std::string text;
    text.reserve(a.size() + b.size() + kLineEnd.size());
    text.append(a).append(b);
    return text;
}

}  // namespace

std::string ModeCode(std::string_view mode) { return CodeFor(kModes, mode, kUnknownModeCode); }

std::string FilterCode(std::string_view filter)
{
    return CodeFor(kFilters, filter, kUnknownFilterCode);
}

std::optional<std::string_view> ModeText(int index)
{
    if (const auto row = RowAt(kModes, index)) return row->text;
    return std::nullopt;
}

std::optional<std::string_view> ModeCaption(int index)
{
    if (const auto row = RowAt(kModes, index)) return row->caption;
    return std::nullopt;
}

std::optional<std::string_view> FilterText(int index)
{
    if (const auto row = RowAt(kFilters, index)) return row->text;
    return std::nullopt;
}

std::optional<std::string_view> FilterCaption(int index)
{
    if (const auto row = RowAt(kFilters, index)) return row->caption;
    return std::nullopt;
}

std::optional<int> ModeIndexForCode(std::string_view code) { return IndexForCode(kModes, code); }

std::optional<int> FilterIndexForCode(std::string_view code)
{
    return IndexForCode(kFilters, code);
}

std::string LevelField(int level)
{
    return core::IntToHex(static_cast<unsigned>(std::clamp(level, 0, kMaxLevel)), 2);
}

std::string FrequencyDigits(std::int32_t hz)
{
    if (hz < 0) {
        throw core::Exception("The frequency command cannot carry " + core::IntToStr(hz) +
                              " Hz: it takes 0 to 2147483647 Hz");
    }
    std::string digits = core::IntToStr(hz);
    digits.insert(0, 10 - digits.size(), '0');
    return digits;
}

std::string FrequencyCommand(std::int32_t hz, std::string_view mode, std::string_view filter)
{
    std::string command;
    command.reserve(kFrequencyCommandBytes);
    command.append(kFrequencyPrefix)
        .append(FrequencyDigits(hz))
        .append(ModeCode(mode))
        .append(FilterCode(filter))
        .append(kFrequencySuffix);
    return Line(std::move(command));
}

std::string VolumeCommand(int level) { return Line(Join(kVolumePrefix, LevelField(level))); }

std::string IfShiftCommand(int position)
{
    return Line(Join(kIfShiftPrefix, LevelField(position)));
}

std::string SwitchCommand(const SwitchRow& row, bool on)
{
    return Line(Join(row.prefix, on ? kSwitchOn : kSwitchOff));
}

std::string AgcCommand(bool on) { return SwitchCommand(kAgc, on); }
std::string NbCommand(bool on) { return SwitchCommand(kNb, on); }
std::string AttCommand(bool on) { return SwitchCommand(kAtt, on); }

std::string OffCommand() { return Line(std::string(kOff)); }

std::vector<std::string> InitializeSequence()
{
    std::vector<std::string> commands;
    commands.reserve(kInitializeTexts.size());
    for (std::string_view text : kInitializeTexts) commands.push_back(Line(std::string(text)));
    return commands;
}

}  // namespace receiver
