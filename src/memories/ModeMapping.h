#pragma once

// The one table between the modes other programs write and the panel's six: CHIRP's mode names
// and gqrx's modulations, read (to the nearest of the panel's modes, or refused) and written.

#include <optional>
#include <string>
#include <string_view>

namespace memories {

enum class ModeSource { Chirp, Gqrx };

struct ModeReading {
    std::optional<int> mode;  // receiver::kModes index; nothing when the panel cannot use it
    bool nearer = false;      // the panel has no such mode: the nearest one is taken
    std::string refusal;      // why it cannot be used, when it cannot
};

// A mode name as the program writes it (CHIRP's are matched without regard to case, gqrx's too).
ModeReading ReadModeName(ModeSource source, std::string_view name);

// The name the program writes for one of the panel's modes.
std::string_view ModeName(ModeSource source, int mode);

// The filter a mode has when a file names none: the mode's normal filter (receiver::kModes), as
// a receiver::kFilters index.
int NormalFilter(int mode);

// The widths of receiver::kFilters in Hz (the narrowest for an index outside it), and the
// narrowest filter that holds a bandwidth (the widest for one wider than all).
int FilterHz(int filter);
int FilterHolding(long long bandwidthHz);

}  // namespace memories
