#include "remote/Vocabulary.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/Conversions.h"
#include "core/Exception.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

namespace remote {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number as clients write one: [+|-] digits [. digits] [(e|E) [+|-] digits].
struct Decimal {
    std::string_view mantissa;
    long long exponent = 0;
};

std::optional<Decimal> ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    Decimal decimal{text.substr(0, i), 0};
    if (i == text.size()) return decimal;
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    std::string_view exponent = text.substr(i + 1);
    if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
    const auto [end, error] =
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), decimal.exponent);
    if (exponent.empty() || error != std::errc() || end != exponent.data() + exponent.size())
        return std::nullopt;
    return decimal;
}

std::optional<double> ReadNumber(std::string_view text) {
    if (!ReadDecimal(text)) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The normal filter of a Mode group item.
std::optional<int> NormalFilterFor(int mode) {
    if (const std::optional<receiver::Mode> row = receiver::ModeAt(mode))
        return receiver::IndexOf(receiver::Row(*row).normalFilter);
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> ParseFrequencyHz(std::string_view text) {
    const std::optional<Decimal> decimal = ReadDecimal(text);
    if (!decimal) return std::nullopt;
    // Hz are MHz six places further right; the conversion holds any exponent.
    const long long exponent =
        decimal->exponent < -1'000'000'000'000 ? -1'000'000'000'000 : decimal->exponent - 6;
    try {
        return receiver::ConvertFrequency(std::string(decimal->mantissa) + "e" +
                                          core::IntToStr(exponent))
            .hz;
    } catch (const core::Exception&) {
        return std::nullopt;
    }
}

std::optional<int> ParseLevel(std::string_view text) {
    const std::optional<double> value = ReadNumber(text);
    if (!value || *value < 0.0 || *value > 1.0) return std::nullopt;
    return static_cast<int>(std::lround(*value * receiver::kMaxLevel));
}

std::string FormatLevel(int level) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(level) / receiver::kMaxLevel);
    return text;
}

std::optional<bool> ParseSwitch(std::string_view text) {
    const std::optional<double> value = ReadNumber(text);
    if (!value) return std::nullopt;
    return *value != 0.0;
}

std::optional<receiver::Switch> SwitchForName(std::string_view name, bool function) {
    for (const SwitchName& row : kSwitchNames)
        if (row.name == name && row.function == function) return row.which;
    return std::nullopt;
}

std::optional<int> ModeForName(std::string_view name) {
    for (const ModeName& mode : kModeNames)
        if (mode.name == name) return receiver::IndexOf(mode.mode);
    return std::nullopt;
}

std::string_view PlainModeName(int mode) {
    for (const ModeName& row : kModeNames)
        if (receiver::IndexOf(row.mode) == mode) return row.name;
    return kModeNames.front().name;
}

int FilterWidthHz(int filter) {
    const std::optional<receiver::Filter> row = receiver::FilterAt(filter);
    return row ? receiver::Row(*row).widthHz : 0;
}

Passband FilterForPassband(std::string_view text, int mode) {
    long long hz = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hz);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || hz < -1)
        return {false, std::nullopt};
    if (hz == -1) return {};
    if (hz == 0) return {true, NormalFilterFor(mode)};
    return {true, receiver::IndexOf(receiver::FilterHolding(hz))};
}

std::vector<std::string> DumpState() {
    std::uint32_t modes = 0;
    for (const ModeName& mode : kModeNames) modes |= mode.bit;
    const std::string modeMask = "0x" + core::IntToHex(modes, 1);
    std::vector<std::string> lines{
        "1",  // protocol version
        "2",  // radio model: NET rigctl
        "1",  // ITU region
        // receive range: from, to, modes, low and high power (none), VFO A, no antenna
        "0.000000 " + core::IntToStr(receiver::kMaxHz) + ".000000 " + modeMask + " -1 -1 0x1 0x0",
        "0 0 0 0 0 0 0",  // end of the receive ranges
        "0 0 0 0 0 0 0",  // no transmit range
        modeMask + " 1",  // tuning step: 1 Hz in every mode
        "0 0",            // end of the tuning steps
    };
    // The first filter listed for a mode is its normal one; then every filter for every mode.
    for (int filter = 0; filter < static_cast<int>(receiver::kFilters.size()); ++filter) {
        std::uint32_t normalFor = 0;
        for (const ModeName& mode : kModeNames)
            if (receiver::IndexOf(receiver::Row(mode.mode).normalFilter) == filter)
                normalFor |= mode.bit;
        if (normalFor != 0)
            lines.push_back("0x" + core::IntToHex(normalFor, 1) + " " +
                            core::IntToStr(FilterWidthHz(filter)));
    }
    for (int filter = 0; filter < static_cast<int>(receiver::kFilters.size()); ++filter)
        lines.push_back(modeMask + " " + core::IntToStr(FilterWidthHz(filter)));
    lines.push_back("0 0");  // end of the filters
    // No RIT, XIT or IF shift offsets, no announces, no preamps or attenuator steps, and no
    // functions, levels or parameters advertised in the masks (the commands above still answer).
    for (const char* line :
         {"0", "0", "0", "0", "0", "0", "0x0", "0x0", "0x0", "0x0", "0x0", "0x0"})
        lines.emplace_back(line);
    for (const char* line :
         {"vfo_ops=0x0", "ptt_type=0x0", "targetable_vfo=0x0", "has_set_vfo=1", "has_get_vfo=1",
          "has_set_freq=1", "has_get_freq=1", "has_set_conf=0", "has_get_conf=0", "has_power2mW=0",
          "has_mW2power=0", "timeout=0", "done"})
        lines.emplace_back(line);
    return lines;
}

}  // namespace remote
