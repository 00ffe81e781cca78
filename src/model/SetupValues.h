#pragma once

#include <cstdint>

namespace model {

// What the setup window hands back on Save: the numbers its chosen items show.
struct SetupValues {
    std::int32_t VolumeStep = 0;
    std::uint32_t FreqStep = 0;
    std::uint16_t ComPortNumber = 0;
    bool ClickTune = false;
};

}  // namespace model
