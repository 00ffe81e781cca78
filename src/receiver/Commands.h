#pragma once

// The receiver's command set: the one place where the bytes on the wire are fixed.
// The panel encodes with these functions; a monitor program decodes with the same tables.
//
// Wire protocol. Output only (nothing is ever read back), 9600 8N1. Every command is printable
// ASCII followed by CR LF (bytes 13, 10), and is written whole: the byte count includes the CR LF.
//
//   command                       bytes  meaning
//   K0 dddddddddd mm ff 00        20     tune: d = frequency in whole Hz, ten decimal digits,
//                                        "0"-filled (0..2147483647); m = mode code; f = filter
//                                        code; then "00"
//   J40 ll                        7      volume, level ll
//   J43 ll                        7      IF shift, level ll = track bar position (80 = centre)
//   J45 00 / J45 01               7      AGC off / on
//   J46 00 / J46 01               7      NB off / on
//   J47 00 / J47 01               7      ATT off / on
//   H100                          6      receiver off
//   H101 G103 G300                6 each Initialize sequence, commands 1-3
//   J4100 J5100 J5000             7 each Initialize sequence, commands 4-6 (fixed, purpose not
//                                        shown by the panel)
//   J4380 J4500 J4600 J4700 J4070 7 each Initialize sequence, commands 7-11 (IF shift centre,
//                                        AGC/NB/ATT off, volume 112)
//   ME0000120050000012500         23     Initialize sequence, command 12 (fixed)
//   (no spaces are sent: they only separate the fields above; the Initialize sequence is the 12
//   commands in the order listed, 97 bytes in all)
//
//   mode codes:   LSB 00, USB 01, AM 02, CW 03, NFM 05, WFM 06 (there is no 04)
//   filter codes: 3KHz 00, 6KHz 01, 15KHz 02, 50KHz 03, 230KHz 04
//   level ll:     0..255 as two upper-case hexadecimal digits (10 -> 0A, 112 -> 70, 255 -> FF)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace receiver {

inline constexpr std::string_view kLineEnd = "\r\n";

// ---- Tables --------------------------------------------------------------------------------

// The receiver's modes, filters and switches. A mode's or a filter's number is its row in
// kModes or kFilters and the ItemIndex of its radio group (RadioGroup1, RadioGroup2).
enum class Mode { Lsb, Usb, Am, Cw, Nfm, Wfm };
enum class Filter { Khz3, Khz6, Khz15, Khz50, Khz230 };
enum class Switch { Agc, Nb, Att };

struct FilterRow {
    std::string_view caption;  // the radio item's caption
    std::string_view text;     // the text kept in CurrentFilter, and in the memories' file
    std::string_view code;     // the two-digit code in the frequency command
    int widthHz;               // the passband
};

inline constexpr std::array<FilterRow, 5> kFilters{{
    {"3 KHz", "3KHz", "00", 3000},
    {"6 KHz", "6KHz", "01", 6000},
    {"15 KHz", "15KHz", "02", 15000},
    {"50 KHz", "50KHz", "03", 50000},
    {"230 KHz", "230KHz", "04", 230000},
}};
inline constexpr std::string_view kUnknownFilterCode = "00";  // a text that matches no row

struct ModeRow {
    std::string_view caption;  // the radio item's caption
    std::string_view text;     // the text kept in CurrentMode: the mode's name
    std::string_view code;     // the two-digit code in the frequency command
    Filter normalFilter;       // the filter the mode is heard with when nothing else is asked
};

inline constexpr std::array<ModeRow, 6> kModes{{
    {"LSB", "LSB", "00", Filter::Khz3},
    {"USB", "USB", "01", Filter::Khz3},
    {"AM", "AM", "02", Filter::Khz6},
    {"CW", "CW", "03", Filter::Khz3},
    {"NFM", "NFM", "05", Filter::Khz15},
    {"WFM", "WFM", "06", Filter::Khz230},
}};
inline constexpr std::string_view kUnknownModeCode = "01";  // a text that matches no row

// The three Off/On groups: the command is prefix + "00" (Off, item 0) or "01" (On, item 1).
struct SwitchRow {
    std::string_view caption;  // the group's caption
    std::string_view prefix;
};
inline constexpr SwitchRow kAgc{"AGC", "J45"};
inline constexpr SwitchRow kNb{"NB", "J46"};
inline constexpr SwitchRow kAtt{"ATT", "J47"};
inline constexpr std::string_view kSwitchOff = "00";
inline constexpr std::string_view kSwitchOn = "01";

constexpr const ModeRow& Row(Mode mode) {
    return kModes[static_cast<std::size_t>(mode)];
}
constexpr const FilterRow& Row(Filter filter) {
    return kFilters[static_cast<std::size_t>(filter)];
}
constexpr const SwitchRow& Row(Switch which) {
    switch (which) {
        case Switch::Nb:
            return kNb;
        case Switch::Att:
            return kAtt;
        case Switch::Agc:
            break;
    }
    return kAgc;
}

// The two level commands: prefix + level field.
inline constexpr std::string_view kVolumePrefix = "J40";
inline constexpr std::string_view kIfShiftPrefix = "J43";
inline constexpr int kMaxLevel = 255;

inline constexpr std::string_view kFrequencyPrefix = "K0";
inline constexpr std::string_view kFrequencySuffix = "00";  // after the filter code

inline constexpr std::string_view kOff = "H100";

// The Initialize sequence, without the CR LF of each command.
inline constexpr std::array<std::string_view, 12> kInitializeTexts{{
    "H101",
    "G103",
    "G300",
    "J4100",
    "J5100",
    "J5000",
    "J4380",
    "J4500",
    "J4600",
    "J4700",
    "J4070",
    "ME0000120050000012500",
}};

// Byte counts of the built commands, CR LF included.
inline constexpr std::size_t kFrequencyCommandBytes = 20;
inline constexpr std::size_t kLevelCommandBytes = 7;
inline constexpr std::size_t kSwitchCommandBytes = 7;
inline constexpr std::size_t kOffCommandBytes = 6;
inline constexpr std::size_t kInitializeBytes = 97;  // the twelve commands together

// ---- Lookups -------------------------------------------------------------------------------

// The code for CurrentMode / CurrentFilter: an exact, case-sensitive match of the whole text;
// any other text gives the fallback ("usb" -> "01", the caption "3 KHz" -> "00").
std::string ModeCode(std::string_view mode);
std::string FilterCode(std::string_view filter);

// The mode or filter of a radio group's ItemIndex (or a row number kept elsewhere); nothing for an
// index outside the table.
std::optional<Mode> ModeAt(int index);
std::optional<Filter> FilterAt(int index);
constexpr int IndexOf(Mode mode) {
    return static_cast<int>(mode);
}
constexpr int IndexOf(Filter filter) {
    return static_cast<int>(filter);
}
static_assert(kModes.size() == IndexOf(Mode::Wfm) + 1, "a row for each mode, in its order");
static_assert(kFilters.size() == IndexOf(Filter::Khz230) + 1, "a row for each filter");

// Rows by the radio group's ItemIndex; an index outside the table gives nothing.
std::optional<std::string_view> ModeText(int index);
std::optional<std::string_view> ModeCaption(int index);
std::optional<std::string_view> FilterText(int index);
std::optional<std::string_view> FilterCaption(int index);

// For a decoder: the table index of a two-digit code; nothing for a code no row has.
std::optional<int> ModeIndexForCode(std::string_view code);
std::optional<int> FilterIndexForCode(std::string_view code);

// The narrowest filter whose passband holds `widthHz`; the widest for a wider one.
Filter FilterHolding(long long widthHz);

// ---- Fields and commands (every command ends in CR LF) -------------------------------------

// The level field: two upper-case hexadecimal digits, "0"-filled. Requires 0 <= level <= 255;
// a level outside is held to the nearer end (-3 -> "00", 256 -> "FF"), so the field is always
// exactly two characters and a level command always exactly 7 bytes.
std::string LevelField(int level);

// The ten-digit frequency field: hz in decimal, "0"-filled on the left (145300000 ->
// "0145300000"). Requires 0 <= hz; raises core::Exception for a negative value (a caller's
// error: the frequency conversion never gives one).
std::string FrequencyDigits(std::int32_t hz);

// "K0" + FrequencyDigits(hz) + ModeCode(mode) + FilterCode(filter) + "00" + CR LF: 20 bytes.
// Requires 0 <= hz (every int32 at or above 0 fits the field); raises as FrequencyDigits.
std::string FrequencyCommand(std::int32_t hz, std::string_view mode, std::string_view filter);
// The same with the codes of the mode's and the filter's rows.
std::string FrequencyCommand(std::int32_t hz, Mode mode, Filter filter);

// "J40" + LevelField(level) + CR LF, 7 bytes. Callers keep Volume within 0..255; a level
// outside is held to 0..255 here all the same.
std::string VolumeCommand(int level);

// "J43" + LevelField(position) + CR LF, 7 bytes. `position` is the track bar's, 0..256; 256,
// the top of the bar, sends "FF" like 255.
std::string IfShiftCommand(int position);

std::string SwitchCommand(const SwitchRow& row, bool on);
std::string SwitchCommand(Switch which, bool on);
std::string AgcCommand(bool on);  // "J4500" / "J4501" + CR LF
std::string NbCommand(bool on);   // "J4600" / "J4601" + CR LF
std::string AttCommand(bool on);  // "J4700" / "J4701" + CR LF

std::string OffCommand();  // "H100" + CR LF, 6 bytes

// The twelve commands of the Initialize sequence, in the order they are sent, each with its
// CR LF (6, 7 or 23 bytes; 97 in all).
std::vector<std::string> InitializeSequence();

// ---- Decoding (a monitor of the line reads back what the panel wrote) ----------------------

enum class CommandKind {
    Frequency,   // K0...
    Volume,      // J40ll
    IfShift,     // J43ll
    Switch,      // J45/J46/J47 00|01
    Off,         // H100
    Initialize,  // a fixed command of the Initialize sequence that no rule above reads
    Unknown,     // printable ASCII with CR LF, but no command of the set
    Malformed,   // a known command's prefix with a wrong length or field, no CR LF, stray bytes
};

struct DecodedCommand {
    CommandKind kind = CommandKind::Unknown;
    // In the panel's own words, decoded with the tables above:
    //   "frequency 145.312000 MHz, LSB, 3 KHz filter"  (mode and filter by their item captions)
    //   "volume level 112", "IF shift level 128", "AGC on", "NB off", "ATT on", "power off",
    //   "Initialize sequence, command 12 of 12".
    // For a flagged command, what is wrong, and what the text would mean where that is known:
    //   "unknown command", "no CR LF: AGC on", "volume command of 8 bytes, not 7",
    //   "mode code 04 matches no mode", "level 7a is not two upper-case hexadecimal digits".
    std::string meaning;

    bool Flagged() const { return kind == CommandKind::Unknown || kind == CommandKind::Malformed; }
};

// Decodes one command as it came off the wire, CR LF included. Every command the builders above
// make decodes unflagged (the Initialize sequence's J4380, J4500, J4600, J4700 and J4070 read as
// the IF shift, switch and volume commands they are). Anything else is flagged: a text without
// its CR LF, a CR or LF inside it, bytes that are not printable ASCII, an empty command, a known
// prefix with the wrong length or a field no builder makes (a level in lower case, mode code 04,
// a frequency above 2147.483647 MHz, a switch value other than 00 and 01, a frequency command
// not ending in "00"), and a text no command of the set has.
DecodedCommand DecodeCommand(std::string_view wire);

// The bytes as one line of text: CR as \r, LF as \n, a backslash as \\, any other byte outside
// printable ASCII as \xHH ("J4501\r\n").
std::string EscapeWireText(std::string_view wire);

}  // namespace receiver
