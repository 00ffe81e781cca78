#pragma once

// The remote-control protocol: the text protocol of the rigctld daemon ("Hamlib NET rigctl",
// radio model 2 in the programs that speak it), as far as a receiver panel can answer it. This
// file cuts lines, reads them and writes answers; Vocabulary.h holds the words and values,
// CommandExecutor.h answers each command against the receiver (Receiver.h). None of it knows
// sockets or windows.
//
// Transport. TCP, by default on 127.0.0.1 port 4532. One command per line, ending in LF (a CR
// before it is dropped). A line of more than kMaxLineBytes, or one holding a byte outside
// printable ASCII and tab (other than a command character, below), is refused with "RPRT -8";
// a second refused line in a row closes the connection. An over-long line is one refused line
// however long it is, until kMaxDroppedBytes of it went by without a line end: then it is
// refused again, so a client that never ends its line is closed. Empty lines are ignored.
//
// A command is its one-character short name, or a backslash and its long name, then its
// arguments, separated by blanks:   F 14074000    \set_freq 14074000    F VFOA 14074000
// get_dcd's short name is the byte 0x8B, the only one outside printable ASCII.
// Commands that act on a VFO take an optional VFO argument first (VFOA, currVFO, VFOB...); the
// panel has one VFO, so only VFOA and currVFO are accepted.
//
// Default protocol:
//   get command  ->  its values, one per line            f        ->  14074000\n
//                    or, on error, "RPRT <code>"          m        ->  USB\n3000\n
//   set command  ->  "RPRT 0" or "RPRT <code>"            F 14074000  ->  RPRT 0\n
//
// Extended Response Protocol: a line whose first character is '+', ';', '|' or ',' asks for it.
// The answer is a header (the long name, ":", and the arguments), each value as
// "Key: value", then "RPRT <code>". With '+' every record ends in LF; with the others that
// character separates the records and only the last ends in LF:
//   +f         ->  get_freq:\nFrequency: 14074000\nRPRT 0\n
//   ;\set_freq 7100000  ->  set_freq: 7100000;RPRT 0\n
//   +\get_dcd  ->  get_dcd:\nRPRT -11\n
//
//   short long             arguments           answer / effect
//   F     set_freq         [vfo] Hz            as Set with that frequency in the entry box
//   f     get_freq         [vfo]               Frequency: the frequency last sent (whole Hz)
//   M     set_mode         [vfo] mode [pb]     the Mode group (names in Vocabulary.h); the
//                                              passband pb picks the filter: 0 (or none)
//                                              the mode's normal one, -1 keeps it, any other
//                                              width the narrowest filter that holds it
//   m     get_mode         [vfo]               Mode, Passband (the filter's width in Hz); the
//                                              name a client set while the mode stays as set
//   V     set_vfo          vfo                 VFOA (or currVFO) only
//   v     get_vfo                              VFO: VFOA
//   S     set_split_vfo    [vfo] split txvfo   split 0 only
//   s     get_split_vfo    [vfo]               Split: 0, TX VFO: VFOA
//   T     set_ptt          [vfo] ptt           0 only: a receiver has no PTT
//   t     get_ptt          [vfo]               PTT: 0
//   L     set_level        [vfo] name value    AF 0..1 (volume 0..255); ATT, AGC 0 off, else on
//   l     get_level        [vfo] name          Level Value: AF 0.000000..1.000000; ATT, AGC 0/1
//   U     set_func         [vfo] NB on         NB: 0 off, else on
//   u     get_func         [vfo] NB            Func Status: 0/1
//   _     get_info                             Info: Quarnel
//   0x8B  get_dcd          [vfo]               RPRT -11: the output-only link reads no squelch
//   E     set_mem          [vfo] location      recalls that memory as the Memories window does;
//                                              -1 when the list has no such location
//   e     get_mem          [vfo]               Memory: the location last recalled; -1 before
//                                              the first recall
//         set_powerstat    0|1                 0 = Off, 1 = Initialize
//         get_powerstat                        Power Status: 1
//         chk_vfo                              ChkVFO: 0 (no VFO mode)
//         set_lock_mode    0                   0 only: the panel has no lock
//         get_lock_mode                        Locked: 0
//         get_vfo_list                         VFOs: VFOA
//         get_vfo_info     [vfo]               Freq, Mode, Width (as f and m), Split: 0,
//                                              SatMode: 0
//         dump_state                           the capabilities (DumpState, Vocabulary.h)
//   q, Q                                       closes the connection, no answer
//
// Error codes: 0 done; -1 invalid parameter (a refused frequency, mode, VFO or value); -4 no such
// command; -6 the serial link failed (it stays closed, as after a local command); -7 internal
// error (a fault of the panel, logged to standard error); -8 a refused line; -11 not available
// (a level, function, PTT, split, lock or DCD the receiver does not have).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace remote {

inline constexpr std::size_t kMaxLineBytes = 1024;
// How much of one over-long line goes by before it is refused a second time.
inline constexpr std::size_t kMaxDroppedBytes = std::size_t{64} * 1024;

inline constexpr int kOk = 0;
inline constexpr int kInvalidParameter = -1;
inline constexpr int kNotImplemented = -4;
inline constexpr int kTimedOut = -5;
inline constexpr int kLinkFailed = -6;
inline constexpr int kInternalError = -7;
inline constexpr int kRefusedLine = -8;
inline constexpr int kNotAvailable = -11;

enum class Command {
    SetFreq,
    GetFreq,
    SetMode,
    GetMode,
    SetVfo,
    GetVfo,
    SetSplitVfo,
    GetSplitVfo,
    SetPtt,
    GetPtt,
    SetLevel,
    GetLevel,
    SetFunc,
    GetFunc,
    GetInfo,
    GetDcd,
    SetMem,
    GetMem,
    SetPowerstat,
    GetPowerstat,
    ChkVfo,
    SetLockMode,
    GetLockMode,
    GetVfoList,
    GetVfoInfo,
    DumpState,
    Quit,
};

enum class Kind { Get, Set, Quit };

// get_dcd's short name: a byte outside printable ASCII.
inline constexpr char kGetDcdShortName = '\x8b';

struct CommandRow {
    char shortName;  // '\0': only the long name
    std::string_view longName;
    Command command;
    Kind kind;
    bool takesVfo;  // an optional VFO argument may come first
    std::size_t minArgs;
    std::size_t maxArgs;
    std::array<std::string_view, 5> keys;  // names of a get's values in the extended response
};

inline constexpr std::array<CommandRow, 28> kCommands{{
    {'F', "set_freq", Command::SetFreq, Kind::Set, true, 1, 1, {}},
    {'f', "get_freq", Command::GetFreq, Kind::Get, true, 0, 0, {"Frequency"}},
    {'M', "set_mode", Command::SetMode, Kind::Set, true, 1, 2, {}},
    {'m', "get_mode", Command::GetMode, Kind::Get, true, 0, 0, {"Mode", "Passband"}},
    {'V', "set_vfo", Command::SetVfo, Kind::Set, false, 1, 1, {}},
    {'v', "get_vfo", Command::GetVfo, Kind::Get, false, 0, 0, {"VFO"}},
    {'S', "set_split_vfo", Command::SetSplitVfo, Kind::Set, true, 1, 2, {}},
    {'s', "get_split_vfo", Command::GetSplitVfo, Kind::Get, true, 0, 0, {"Split", "TX VFO"}},
    {'T', "set_ptt", Command::SetPtt, Kind::Set, true, 1, 1, {}},
    {'t', "get_ptt", Command::GetPtt, Kind::Get, true, 0, 0, {"PTT"}},
    {'L', "set_level", Command::SetLevel, Kind::Set, true, 2, 2, {}},
    {'l', "get_level", Command::GetLevel, Kind::Get, true, 1, 1, {"Level Value"}},
    {'U', "set_func", Command::SetFunc, Kind::Set, true, 2, 2, {}},
    {'u', "get_func", Command::GetFunc, Kind::Get, true, 1, 1, {"Func Status"}},
    {'_', "get_info", Command::GetInfo, Kind::Get, false, 0, 0, {"Info"}},
    {kGetDcdShortName, "get_dcd", Command::GetDcd, Kind::Get, true, 0, 0, {}},
    {'E', "set_mem", Command::SetMem, Kind::Set, true, 1, 1, {}},
    {'e', "get_mem", Command::GetMem, Kind::Get, true, 0, 0, {"Memory"}},
    {'\0', "set_powerstat", Command::SetPowerstat, Kind::Set, false, 1, 1, {}},
    {'\0', "get_powerstat", Command::GetPowerstat, Kind::Get, false, 0, 0, {"Power Status"}},
    {'\0', "chk_vfo", Command::ChkVfo, Kind::Get, false, 0, 0, {"ChkVFO"}},
    {'\0', "set_lock_mode", Command::SetLockMode, Kind::Set, false, 1, 1, {}},
    {'\0', "get_lock_mode", Command::GetLockMode, Kind::Get, false, 0, 0, {"Locked"}},
    {'\0', "get_vfo_list", Command::GetVfoList, Kind::Get, false, 0, 0, {"VFOs"}},
    {'\0',
     "get_vfo_info",
     Command::GetVfoInfo,
     Kind::Get,
     true,
     0,
     0,
     {"Freq", "Mode", "Width", "Split", "SatMode"}},
    {'\0', "dump_state", Command::DumpState, Kind::Get, false, 0, 0, {}},
    {'q', "quit", Command::Quit, Kind::Quit, false, 0, 0, {}},
    {'Q', "quit", Command::Quit, Kind::Quit, false, 0, 0, {}},
}};

// The names a VFO argument may have; only kOwnVfos name the panel's one VFO.
bool IsVfoName(std::string_view word);
bool IsOwnVfo(std::string_view word);
inline constexpr std::string_view kVfoName = "VFOA";

// One line, read.
struct Request {
    const CommandRow* row = nullptr;  // null: no such command
    std::string name;                 // the command as sent, without prefix and backslash
    char separator = '\0';            // '\0': default protocol; else the extended record end
    std::string vfo;                  // the VFO argument, when one was given
    std::vector<std::string> args;    // the other arguments
    std::string echo;                 // the arguments, one blank apart, for the extended header
    int error = kOk;                  // not kOk: answer this without running anything

    bool Extended() const { return separator != '\0'; }
};

// Reads one line (without its LF, as LineFramer hands it over: printable ASCII, but for a
// command character).
Request ParseRequest(std::string_view line);

// What running a request gave: its code and, for a get, its values.
struct Reply {
    int code = kOk;
    std::vector<std::string> values;
};

// The answer's bytes. A quit, and a get's values without their code, are the caller's error:
// a quit answers nothing.
std::string FormatReply(const Request& request, const Reply& reply);
// The answer to a refused line.
std::string RefusedLineReply();

// ---- Lines ----------------------------------------------------------------------------------

// Cuts a byte stream into lines. It never holds more than one line and its line end, so a
// caller that only hands over Room() bytes at a time leaves the rest to the socket and TCP. A line
// too long is refused once it is too long, and again once kMaxDroppedBytes more of it came
// without a line end.
class LineFramer {
public:
    struct Item {
        bool refused = false;  // too long, or not text
        std::string line;      // without CR LF; empty when refused
    };

    // How many bytes Append may take now.
    std::size_t Room() const;
    void Append(std::string_view bytes);
    // The next whole line or refusal, if there is one.
    std::optional<Item> Next();

private:
    std::string buffer_;
    bool dropping_ = false;    // the rest of a refused long line is dropped up to its LF
    std::size_t dropped_ = 0;  // bytes dropped since the last refusal of that line
};

}  // namespace remote
