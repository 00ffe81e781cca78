#include "receiver/Tuning.h"

#include <algorithm>

#include "receiver/FrequencyText.h"

namespace receiver {

std::int32_t SteppedFrequencyHz(std::int32_t hz, std::uint32_t stepHz, StepDirection direction) {
    // |hz| < 2^31 and step < 2^32: the sum fits 64 bits with room to spare.
    const std::int64_t step = static_cast<std::int64_t>(stepHz);
    const std::int64_t sum =
        direction == StepDirection::Up ? std::int64_t{hz} + step : std::int64_t{hz} - step;
    if (StepsInWholeHz(stepHz))
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxHz));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(RoundToTenHz(sum), 0, kMaxSteppedHz));
}

std::string SteppedFrequencyText(std::string_view entryText, std::uint32_t stepHz,
                                 StepDirection direction) {
    const std::int32_t hz = SteppedFrequencyHz(ConvertFrequency(entryText).hz, stepHz, direction);
    return StepsInWholeHz(stepHz) ? FormatFrequencyTextWholeHz(hz) : FormatFrequencyText(hz);
}

}  // namespace receiver
