#include "devices/RunningPrograms.h"

namespace devices {

// The services these ask about are Linux's own; Windows names the holder of a COM port nowhere.
bool ProgramRuns(const std::string&) {
    return false;
}

std::string ProgramHolding(const std::string&) {
    return {};
}

}  // namespace devices
