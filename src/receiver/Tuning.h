#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace receiver {

// The frequency step on whole Hz, without the entry box: the panel's
// StepFrequencyUp / StepFrequencyDown read the entry, call these, write the text back and send.

enum class StepDirection { Down, Up };

// The top of a stepped frequency: "2147.48364", the largest multiple of 10 Hz the frequency
// command can carry.
inline constexpr std::int32_t kMaxSteppedHz = 2147483640;

// `hz` (the converted entry) plus or minus `stepHz` (FreqStep, or FreqStep x 10 for the ten-fold
// buttons), computed in 64 bits, rounded to whole 10 Hz as the five-decimal display rounds
// (halves away from zero: 999995 -> 1000000), then held to 0..kMaxSteppedHz: a step below 0
// stops at 0 ("0.00000"), a step beyond the top stops at the top ("2147.48364").
// The result is always a multiple of 10 in 0..kMaxSteppedHz.
std::int32_t SteppedFrequencyHz(std::int32_t hz, std::uint32_t stepHz, StepDirection direction);

// The whole step on entry text: convert (ConvertFrequency, which may raise its errors), step,
// and format with five decimals. "145.300", 10, Up -> "145.30001".
std::string SteppedFrequencyText(std::string_view entryText, std::uint32_t stepHz,
                                 StepDirection direction);

}  // namespace receiver
