#include "receiver/Tuning.h"

#include <algorithm>

#include "receiver/FrequencyText.h"

namespace receiver {

std::int32_t SteppedFrequencyHz(std::int32_t hz, std::uint32_t stepHz, StepDirection direction,
                                std::uint32_t times) {
    // |hz| < 2^31 and the distance held below 2^40 (any more ends at a limit all the same): the
    // sum fits 64 bits with room to spare.
    constexpr std::uint64_t kFarthest = std::uint64_t{1} << 40;
    const auto step = static_cast<std::int64_t>(
        std::min(std::uint64_t{stepHz} * std::uint64_t{times}, kFarthest));
    const std::int64_t sum =
        direction == StepDirection::Up ? std::int64_t{hz} + step : std::int64_t{hz} - step;
    if (StepsInWholeHz(stepHz))
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxHz));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(RoundToTenHz(sum), 0, kMaxSteppedHz));
}

std::string SteppedFrequencyText(std::string_view entryText, std::uint32_t stepHz,
                                 StepDirection direction, std::uint32_t times) {
    const std::int32_t hz =
        SteppedFrequencyHz(ConvertFrequency(entryText).hz, stepHz, direction, times);
    return StepsInWholeHz(stepHz) ? FormatFrequencyTextWholeHz(hz) : FormatFrequencyText(hz);
}

}  // namespace receiver
