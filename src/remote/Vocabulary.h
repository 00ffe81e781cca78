#pragma once

// The protocol's words and values beside the panel's own: frequencies, mode names, passbands,
// levels and switches, and the capabilities dump_state gives. The grammar is in Rigctl.h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/Commands.h"
#include "remote/Receiver.h"

namespace remote {

// A frequency in Hz as clients send it ("14074000", "14074000.000000", "1.4074e7"), read by the
// panel's own frequency conversion, so it is what Set takes: whole Hz, cut toward zero. Nothing
// for text that is not such a number, for a negative number and for 2147483648 Hz or more.
std::optional<std::int32_t> ParseFrequencyHz(std::string_view text);

// A level 0.0..1.0 scaled to 0..255 and rounded; nothing outside or for text that is no number.
std::optional<int> ParseLevel(std::string_view text);
// A level 0..255 as the protocol's 0.0..1.0 ("0.439216").
std::string FormatLevel(int level);
// An on/off value: "0" is off, any other number on; nothing for text that is no number.
std::optional<bool> ParseSwitch(std::string_view text);

// The level and function names of the three switches; the volume is the level "AF".
inline constexpr std::string_view kVolumeLevel = "AF";
struct SwitchName {
    std::string_view name;
    bool function;  // set_func / get_func; else set_level / get_level
    receiver::Switch which;
};
inline constexpr std::array<SwitchName, 3> kSwitchNames{{
    {"AGC", false, receiver::Switch::Agc},
    {"ATT", false, receiver::Switch::Att},
    {"NB", true, receiver::Switch::Nb},
}};
std::optional<receiver::Switch> SwitchForName(std::string_view name, bool function);

// The protocol's mode names beside the panel's modes: FM is NFM, and the packet and reverse modes
// are the mode they are heard in. A panel mode's first row is its plain name.
struct ModeName {
    std::string_view name;  // as the protocol spells it
    receiver::Mode mode;
    std::uint32_t bit;  // its bit in the protocol's mode masks
};
inline constexpr std::array<ModeName, 11> kModeNames{{
    {"LSB", receiver::Mode::Lsb, 0x8},
    {"USB", receiver::Mode::Usb, 0x4},
    {"AM", receiver::Mode::Am, 0x1},
    {"CW", receiver::Mode::Cw, 0x2},
    {"FM", receiver::Mode::Nfm, 0x20},
    {"WFM", receiver::Mode::Wfm, 0x40},
    {"PKTLSB", receiver::Mode::Lsb, 0x400},
    {"PKTUSB", receiver::Mode::Usb, 0x800},
    {"PKTAM", receiver::Mode::Am, 0x400000},
    {"PKTFM", receiver::Mode::Nfm, 0x1000},
    {"CWR", receiver::Mode::Cw, 0x80},
}};

// The Mode group's item for a protocol mode name; nothing for a name the panel lacks.
std::optional<int> ModeForName(std::string_view name);
// The plain protocol name of a Mode group item.
std::string_view PlainModeName(int mode);

// The width in Hz of a Filter group item ("3KHz" -> 3000); 0 for an index outside the table.
int FilterWidthHz(int filter);

// A set_mode passband for a mode: the Filter group's item it picks, or nothing to keep the
// filter (-1). 0 picks the mode's normal filter (receiver::kModes); any other width the narrowest
// filter that holds it, the widest for a wider one. Nothing either when the text is no such
// passband.
struct Passband {
    bool valid = true;
    std::optional<int> filter;
};
Passband FilterForPassband(std::string_view text, int mode);

// The answer to dump_state, protocol version 1: the receive range the panel accepts, its modes
// and filters (each mode's normal filter first), no transmit range, nothing to set beyond what
// the command table offers, ending in "done".
std::vector<std::string> DumpState();

}  // namespace remote
