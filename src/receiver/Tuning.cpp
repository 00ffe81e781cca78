#include "receiver/Tuning.h"

#include "receiver/FrequencyText.h"

namespace receiver {

std::int32_t SteppedFrequencyHz(std::int32_t hz, std::uint32_t stepHz, StepDirection direction) {
    // |hz| < 2^31 and step < 2^32: the sum fits 64 bits with room to spare.
    const std::int64_t step = static_cast<std::int64_t>(stepHz);
    const std::int64_t sum =
        direction == StepDirection::Up ? std::int64_t{hz} + step : std::int64_t{hz} - step;
    const std::int64_t rounded = RoundToTenHz(sum);
    if (rounded < 0) return 0;
    if (rounded > kMaxSteppedHz) return kMaxSteppedHz;
    return static_cast<std::int32_t>(rounded);
}

std::string SteppedFrequencyText(std::string_view entryText, std::uint32_t stepHz,
                                 StepDirection direction) {
    const std::int32_t hz = ConvertFrequency(entryText).hz;
    return FormatFrequencyText(SteppedFrequencyHz(hz, stepHz, direction));
}

}  // namespace receiver
