/*
 * Builds the command strings for the receiver and turns such strings back into a readable meaning,
 * both from the same tables. A builder puts codes or fixed-width numbers behind a prefix, and Line
 * adds the CR LF last. Decoding runs the other way: DecodeCommand takes the CR LF off, DecodeText
 * checks the bytes and picks a reader by prefix, and that reader checks the length before it cuts
 * out fields. Bad wire text comes back as a flagged result with the reason in its meaning. No
 * state is kept between calls.
 */
#include "receiver/Commands.h"

#include <algorithm>

#include "core/Conversions.h"
#include "core/Exception.h"
#include "receiver/FrequencyText.h"

namespace receiver {
namespace {

// Compares the whole text, case included, with each row in turn; a miss is not reported, the
// caller just gets the fallback.
template <class Row, std::size_t N>
std::string CodeFor(const std::array<Row, N>& table, std::string_view text,
                    std::string_view fallback) {
    for (const Row& row : table) {
        if (row.text == text) return std::string(row.code);
    }
    return std::string(fallback);
}

// Hands out a copy of the row, so callers hold no reference into the table.
template <class Row, std::size_t N>
std::optional<Row> RowAt(const std::array<Row, N>& table, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) return std::nullopt;
    return table[static_cast<std::size_t>(index)];
}

// The result is the row number, not the code's numeric value: mode code "05" is found in row 4,
// because no row has "04".
template <class Row, std::size_t N>
std::optional<int> IndexForCode(const std::array<Row, N>& table, std::string_view code) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].code == code) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string Line(std::string text) {
    text.append(kLineEnd);
    return text;
}

// Reserves room for the CR LF too, because the callers pass the result straight to Line, which
// appends it to the same string.
std::string Join(std::string_view a, std::string_view b) {
    std::string text;
    text.reserve(a.size() + b.size() + kLineEnd.size());
    text.append(a).append(b);
    return text;
}

}  // namespace

std::string ModeCode(std::string_view mode) {
    return CodeFor(kModes, mode, kUnknownModeCode);
}

std::string FilterCode(std::string_view filter) {
    return CodeFor(kFilters, filter, kUnknownFilterCode);
}

// The cast is sound because the enumerators follow the row order and the header asserts that the
// counts match. A new mode therefore needs its row at the same place.
std::optional<Mode> ModeAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kModes.size()) return std::nullopt;
    return static_cast<Mode>(index);
}

std::optional<Filter> FilterAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kFilters.size()) return std::nullopt;
    return static_cast<Filter>(index);
}

// The row is a local copy, but its text views a string literal, so the returned view outlives this
// call.
std::optional<std::string_view> ModeText(int index) {
    if (const auto row = RowAt(kModes, index)) return row->text;
    return std::nullopt;
}

std::optional<std::string_view> ModeCaption(int index) {
    if (const auto row = RowAt(kModes, index)) return row->caption;
    return std::nullopt;
}

std::optional<std::string_view> FilterText(int index) {
    if (const auto row = RowAt(kFilters, index)) return row->text;
    return std::nullopt;
}

std::optional<std::string_view> FilterCaption(int index) {
    if (const auto row = RowAt(kFilters, index)) return row->caption;
    return std::nullopt;
}

std::optional<int> ModeIndexForCode(std::string_view code) {
    return IndexForCode(kModes, code);
}

std::optional<int> FilterIndexForCode(std::string_view code) {
    return IndexForCode(kFilters, code);
}

// Relies on kFilters being sorted from narrow to wide, since the first row that fits wins: 6000
// gives the 6 KHz filter, 6001 the 15 KHz one. Zero or a negative width gives the narrowest.
Filter FilterHolding(long long widthHz) {
    // Stops one row short, because the last row is the answer for whatever did not fit before it.
    for (std::size_t i = 0; i + 1 < kFilters.size(); ++i)
        if (widthHz <= kFilters[i].widthHz) return static_cast<Filter>(i);
    return static_cast<Filter>(kFilters.size() - 1);
}

std::string LevelField(int level) {
    // The clamp has to come before the cast: as unsigned, -3 would be a huge number and need more
    // than two digits.
    return core::IntToHex(static_cast<unsigned>(std::clamp(level, 0, kMaxLevel)), 2);
}

std::string FrequencyDigits(std::int32_t hz) {
    // Checked before the padding, because a minus sign would count as a digit there, and
    // -2147483648 has eleven characters, which would wrap the unsigned subtraction.
    if (hz < 0) {
        throw core::Exception("The frequency command cannot carry " + core::IntToStr(hz) +
                              " Hz: it takes 0 to 2147483647 Hz");
    }
    std::string digits = core::IntToStr(hz);
    // The largest int32 has ten digits, so the difference is 0 or more: 7100000 has seven, gets
    // three zeros and becomes 0007100000.
    digits.insert(0, 10 - digits.size(), '0');
    return digits;
}

namespace {

// Both public overloads end here, so the field order is fixed in one place. For 145300000 Hz, NFM
// and 15KHz the parts are K0, 0145300000, 05, 02 and 00: 18 bytes, and 20 with the CR LF.
std::string FrequencyCommandOfCodes(std::int32_t hz, std::string_view modeCode,
                                    std::string_view filterCode) {
    std::string command;
    command.reserve(kFrequencyCommandBytes);
    command.append(kFrequencyPrefix)
        .append(FrequencyDigits(hz))
        .append(modeCode)
        .append(filterCode)
        .append(kFrequencySuffix);
    return Line(std::move(command));
}

}  // namespace

// A misspelt mode or filter raises nothing: it goes out with the fallback code.
std::string FrequencyCommand(std::int32_t hz, std::string_view mode, std::string_view filter) {
    return FrequencyCommandOfCodes(hz, ModeCode(mode), FilterCode(filter));
}

// Row indexes the tables without a range check, so a number from elsewhere should pass through
// ModeAt or FilterAt first.
std::string FrequencyCommand(std::int32_t hz, Mode mode, Filter filter) {
    return FrequencyCommandOfCodes(hz, Row(mode).code, Row(filter).code);
}

std::string VolumeCommand(int level) {
    return Line(Join(kVolumePrefix, LevelField(level)));
}

// Position 128 is hexadecimal 80 and gives J4380, the same text as the seventh Initialize command.
std::string IfShiftCommand(int position) {
    return Line(Join(kIfShiftPrefix, LevelField(position)));
}

std::string SwitchCommand(const SwitchRow& row, bool on) {
    return Line(Join(row.prefix, on ? kSwitchOn : kSwitchOff));
}

std::string SwitchCommand(Switch which, bool on) {
    return SwitchCommand(Row(which), on);
}

std::string AgcCommand(bool on) {
    return SwitchCommand(kAgc, on);
}
std::string NbCommand(bool on) {
    return SwitchCommand(kNb, on);
}
std::string AttCommand(bool on) {
    return SwitchCommand(kAtt, on);
}

std::string OffCommand() {
    return Line(std::string(kOff));
}

std::vector<std::string> InitializeSequence() {
    std::vector<std::string> commands;
    commands.reserve(kInitializeTexts.size());
    for (std::string_view text : kInitializeTexts) commands.push_back(Line(std::string(text)));
    return commands;
}

namespace {

DecodedCommand Decoded(CommandKind kind, std::string meaning) {
    return DecodedCommand{kind, std::move(meaning)};
}

DecodedCommand Malformed(std::string why) {
    return Decoded(CommandKind::Malformed, std::move(why));
}

// True for an empty text as well; the caller passes exactly ten characters. Signs and spaces fail
// here, although std::stoll would accept them.
bool IsDecimal(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The level field as the builders write it: exactly two upper-case hexadecimal digits.
std::optional<int> ReadLevelField(std::string_view field) {
    if (field.size() != 2) return std::nullopt;
    int level = 0;
    for (char c : field) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit shifts the earlier one up by a factor of 16: "70" gives 7 * 16 + 0 = 112. Two
        // digits cannot exceed 255, so no range check follows.
        level = level * 16 + digit;
    }
    return level;
}

// A command of `size` bytes without its CR LF that should have had `expected` with it.
std::string WrongLength(std::string_view name, std::size_t size, std::size_t expected) {
    return std::string(name) + " command of " + core::IntToStr(static_cast<long long>(size)) +
           " bytes, not " + core::IntToStr(static_cast<long long>(expected));
}

// The checks run from left to right through the command and the first failure is the one reported.
DecodedCommand DecodeFrequency(std::string_view text) {
    // The CR LF is already off, so its two bytes are added back to compare and report sizes as on
    // the wire. Passing this check means 18 characters, which keeps the fixed offsets below inside
    // the text.
    if (text.size() + kLineEnd.size() != kFrequencyCommandBytes)
        return Malformed(
            WrongLength("frequency", text.size() + kLineEnd.size(), kFrequencyCommandBytes));
    const std::string_view digits = text.substr(2, 10);
    const std::string_view modeCode = text.substr(12, 2);
    const std::string_view filterCode = text.substr(14, 2);
    const std::string_view suffix = text.substr(16, 2);
    if (!IsDecimal(digits))
        return Malformed("frequency digits " + std::string(digits) + " are not ten decimal digits");
    // Ten digits can reach 9999999999, which is too large for an int32 but fits a long long, so
    // the limit can be tested afterwards.
    const long long hz = std::stoll(std::string(digits));
    if (hz > kMaxHz)
        return Malformed("frequency " + FormatFrequencyTextWholeHz(hz) + " MHz is above " +
                         FormatFrequencyTextWholeHz(kMaxHz) + " MHz");
    const std::optional<int> mode = ModeIndexForCode(modeCode);
    if (!mode) return Malformed("mode code " + std::string(modeCode) + " matches no mode");
    const std::optional<int> filter = FilterIndexForCode(filterCode);
    if (!filter) return Malformed("filter code " + std::string(filterCode) + " matches no filter");
    if (suffix != kFrequencySuffix)
        return Malformed("frequency command ends in " + std::string(suffix) + ", not " +
                         std::string(kFrequencySuffix));
    // NOLINTBEGIN(bugprone-unchecked-optional-access): an index found in the table has a caption
    return Decoded(CommandKind::Frequency, "frequency " + FormatFrequencyTextWholeHz(hz) +
                                               " MHz, " + std::string(*ModeCaption(*mode)) + ", " +
                                               std::string(*FilterCaption(*filter)) + " filter");
    // NOLINTEND(bugprone-unchecked-optional-access)
}

// Expects a text that already matched a three-character prefix; the length check then leaves
// exactly two characters for the level field.
DecodedCommand DecodeLevel(std::string_view text, CommandKind kind, std::string_view name) {
    if (text.size() + kLineEnd.size() != kLevelCommandBytes)
        return Malformed(WrongLength(name, text.size() + kLineEnd.size(), kLevelCommandBytes));
    const std::string_view field = text.substr(3);
    const std::optional<int> level = ReadLevelField(field);
    if (!level)
        return Malformed("level " + std::string(field) +
                         " is not two upper-case hexadecimal digits");
    return Decoded(kind, std::string(name) + " level " + core::IntToStr(*level));
}

DecodedCommand DecodeSwitch(std::string_view text, const SwitchRow& row) {
    if (text.size() + kLineEnd.size() != kSwitchCommandBytes)
        return Malformed(
            WrongLength(row.caption, text.size() + kLineEnd.size(), kSwitchCommandBytes));
    const std::string_view value = text.substr(row.prefix.size());
    if (value == kSwitchOn) return Decoded(CommandKind::Switch, std::string(row.caption) + " on");
    if (value == kSwitchOff) return Decoded(CommandKind::Switch, std::string(row.caption) + " off");
    return Malformed(std::string(row.caption) + " value " + std::string(value) + " is neither " +
                     std::string(kSwitchOff) + " nor " + std::string(kSwitchOn));
}

// One command's text, its CR LF already taken off.
DecodedCommand DecodeText(std::string_view text) {
    if (text.empty()) return Malformed("empty command");
    // Tested ahead of the printable check, which would also reject CR and LF but with a less exact
    // message.
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return Malformed("CR or LF inside the command");
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    if (!printable) return Malformed("bytes that are not printable ASCII");

    // From here on a matching prefix settles the kind: a bad length or field then gives Malformed,
    // and no later rule is tried.
    if (text.starts_with(kFrequencyPrefix)) return DecodeFrequency(text);
    if (text.starts_with(kVolumePrefix)) return DecodeLevel(text, CommandKind::Volume, "volume");
    if (text.starts_with(kIfShiftPrefix))
        return DecodeLevel(text, CommandKind::IfShift, "IF shift");
    for (const SwitchRow* row : {&kAgc, &kNb, &kAtt}) {
        if (text.starts_with(row->prefix)) return DecodeSwitch(text, *row);
    }
    if (text == kOff) return Decoded(CommandKind::Off, "power off");
    // Comes last, so J4380, J4500, J4600, J4700 and J4070 have already been read as ordinary
    // commands; the other seven texts are found here. The number shown counts from 1, so G103 is
    // command 2 of 12.
    for (std::size_t i = 0; i < kInitializeTexts.size(); ++i) {
        if (text == kInitializeTexts[i])
            return Decoded(CommandKind::Initialize,
                           "Initialize sequence, command " +
                               core::IntToStr(static_cast<long long>(i) + 1) + " of " +
                               core::IntToStr(static_cast<long long>(kInitializeTexts.size())));
    }
    return Decoded(CommandKind::Unknown, "unknown command");
}

}  // namespace

DecodedCommand DecodeCommand(std::string_view wire) {
    // Only one CR LF is removed; a second one in front of it stays in the text and makes the
    // command malformed.
    if (wire.ends_with(kLineEnd)) return DecodeText(wire.substr(0, wire.size() - kLineEnd.size()));
    // Say what the text would have been: a lost terminator is easier to place that way.
    const DecodedCommand body = DecodeText(wire);
    // A body that is flagged itself has no meaning worth adding: J4501 followed by a lone CR gives
    // just "no CR LF".
    if (wire.empty() || body.Flagged()) return Malformed("no CR LF");
    return Malformed("no CR LF: " + body.meaning);
}

std::string EscapeWireText(std::string_view wire) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    // A well-formed command grows by two characters, one each for CR and LF; other escapes may
    // make the string grow further.
    text.reserve(wire.size() + 4);
    for (const char c : wire) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            // The backslash is doubled below so that a real backslash followed by an r cannot be
            // mistaken for an escaped CR.
            text += "\\n";
        } else if (c == '\\') {
            text += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            text += "\\x";
            // High four bits first, then the low four: byte 0x1B becomes 1 and B. The unsigned
            // byte matters, as a negative char would index outside kHex.
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace receiver
