#pragma once

#include <cstdint>
#include <string>

namespace model {

// What the setup window hands back on Save: the numbers its chosen items show.
struct SetupValues {
    std::int32_t VolumeStep = 0;
    std::uint32_t FreqStep = 0;
    std::uint16_t ComPortNumber = 0;
    bool ClickTune = false;
    // The device to put behind port ComPortNumber (its stable name, or a path the user typed);
    // empty keeps the port's entry as it is.
    std::string Device;
};

}  // namespace model
