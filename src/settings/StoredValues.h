#pragma once

#include <array>
#include <string>

#include "core/Conversions.h"
#include "core/Exception.h"
#include "settings/Registry.h"
#include "settings/StorePaths.h"

// Every value the panel keeps between runs: the key it lives in, its name and what a read gives
// when it is missing (or, for a number, not a number). Names and defaults are the settings file's
// format, read by every earlier version: they never change.
namespace settings {

// A key below the application key (StorePaths.h), by its group.
struct Key {
    constexpr explicit Key(const char* group) : group(group) {
        core::JoinInto(path, {kApplicationKey, "\\", group});
    }

    char path[96]{};    // below the current user's root, as OpenKey takes it
    const char* group;  // the last part: the group in the settings file
};

inline constexpr Key kStartup{"Startup"};
inline constexpr Key kFormPositions{"Form Positions"};
inline constexpr Key kRemoteControl{"Remote Control"};
// The Memories window's place, made once the window has been used.
inline constexpr Key kMemories{"Memories"};
// The Schedule window's place, made once the window has been used, and where Update downloads.
inline constexpr Key kSchedule{"Schedule"};

struct TextValue {
    Key key;
    const char* name;
    const char* fallback;  // what an empty or missing text reads as
};

struct NumberValue {
    Key key;
    const char* name;
    int fallback;  // what a missing text, or one that is not an integer, reads as
};

// A network port. Unlike the other numbers, a text that is no port reads as an error, not as the
// fallback: port 0 would listen on whatever port is free, where no client looks.
struct PortValue {
    Key key;
    const char* name;
    int fallback;  // what a missing text reads as
};
inline constexpr int kLowestPort = 1;
inline constexpr int kHighestPort = 65535;

inline constexpr TextValue kFrequency{kStartup, "Frequency", "145.312"};
inline constexpr NumberValue kMode{kStartup, "Mode", 0};
inline constexpr NumberValue kFilter{kStartup, "Filter", 0};
inline constexpr NumberValue kAgc{kStartup, "AGC", 0};
inline constexpr NumberValue kNb{kStartup, "NB", 0};
inline constexpr NumberValue kAtt{kStartup, "ATT", 0};
inline constexpr NumberValue kVolumeStep{kStartup, "Volume Step", 0};
inline constexpr NumberValue kFreqStep{kStartup, "Freq. Step", 0};
inline constexpr NumberValue kComPort{kStartup, "Com. Port", 0};
// Click tuning is on for every text but exactly "false", a missing value included.
inline constexpr TextValue kClickTune{kStartup, "Click Tune", ""};
inline constexpr const char* kClickTuneOff = "false";
inline constexpr const char* kClickTuneOn = "true";
inline constexpr NumberValue kForm1Top{kFormPositions, "Form1.Top", 50};
inline constexpr NumberValue kForm1Left{kFormPositions, "Form1.Left", 50};
inline constexpr NumberValue kForm2Top{kFormPositions, "Form2.Top", 50};
inline constexpr NumberValue kForm2Left{kFormPositions, "Form2.Left", 50};
inline constexpr NumberValue kMemoriesTop{kMemories, "Top", 80};
inline constexpr NumberValue kMemoriesLeft{kMemories, "Left", 80};
inline constexpr NumberValue kMemoriesWidth{kMemories, "Width", 640};
inline constexpr NumberValue kMemoriesHeight{kMemories, "Height", 360};
inline constexpr NumberValue kScheduleTop{kSchedule, "Top", 120};
inline constexpr NumberValue kScheduleLeft{kSchedule, "Left", 120};
inline constexpr NumberValue kScheduleWidth{kSchedule, "Width", 900};
inline constexpr NumberValue kScheduleHeight{kSchedule, "Height", 480};
// Where Update fetches the schedule from, over HTTPS: an address ending in "/" is a folder, to
// which the season's file name (sked-a26.csv) is added.
inline constexpr TextValue kScheduleAddress{kSchedule, "Address", "https://www.eibispace.de/dx/"};
// The remote-control listener: on only for exactly "true"; loopback and rigctld's port by default.
inline constexpr TextValue kRemoteEnabled{kRemoteControl, "Enabled", "false"};
inline constexpr const char* kRemoteEnabledOn = "true";
inline constexpr const char* kRemoteEnabledOff = "false";
inline constexpr TextValue kRemoteAddress{kRemoteControl, "Address", "127.0.0.1"};
inline constexpr PortValue kRemotePort{kRemoteControl, "Port", 4532};

// The names of every stored value, key by key, in the order the panel writes them.
inline constexpr std::array<const char*, 10> kStartupNames{
    kFrequency.name, kMode.name,       kFilter.name,   kAgc.name,     kNb.name,
    kAtt.name,       kVolumeStep.name, kFreqStep.name, kComPort.name, kClickTune.name};
inline constexpr std::array<const char*, 4> kFormPositionNames{kForm1Top.name, kForm1Left.name,
                                                               kForm2Top.name, kForm2Left.name};
inline constexpr std::array<const char*, 4> kMemoriesNames{
    kMemoriesTop.name, kMemoriesLeft.name, kMemoriesWidth.name, kMemoriesHeight.name};

// The value's text from the open key; its fallback when empty.
inline std::string Read(TRegistry& registry, const TextValue& value) {
    std::string text = registry.ReadString(value.name);
    return text.empty() ? value.fallback : text;
}

// The value as an integer, read as the panel reads every stored number.
inline int Read(TRegistry& registry, const NumberValue& value) {
    return core::StrToIntDef(registry.ReadString(value.name), value.fallback);
}

// The value as a port number, read as the panel reads every stored number; its fallback when
// missing. Any other text that gives no port from kLowestPort to kHighestPort raises
// core::Exception("Invalid port number for '<name>'").
inline int Read(TRegistry& registry, const PortValue& value) {
    const std::string text = registry.ReadString(value.name);
    if (text.empty()) return value.fallback;
    const int port = core::StrToIntDef(text, kLowestPort - 1);
    if (port < kLowestPort || port > kHighestPort)
        throw core::Exception(std::string("Invalid port number for '") + value.name + "'");
    return port;
}

inline void Write(TRegistry& registry, const TextValue& value, const std::string& text) {
    registry.WriteString(value.name, text);
}

inline void Write(TRegistry& registry, const NumberValue& value, int number) {
    registry.WriteString(value.name, core::IntToStr(number));
}

inline void Write(TRegistry& registry, const PortValue& value, int port) {
    registry.WriteString(value.name, core::IntToStr(port));
}

}  // namespace settings
