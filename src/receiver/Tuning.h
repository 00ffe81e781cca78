#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace receiver {

// The frequency step on whole Hz, without the entry box: the panel's
// StepFrequencyUp / StepFrequencyDown read the entry, call SteppedFrequencyText, write the text
// back and send.

enum class StepDirection { Down, Up };

// The top of a stepped frequency in 10 Hz: "2147.48364", the largest multiple of 10 Hz the
// frequency command can carry.
inline constexpr std::int32_t kMaxSteppedHz = 2147483640;

// Whether a step of `stepHz` is written in whole Hz (six decimals). The five-decimal text rounds
// to 10 Hz, so it would swallow a step that is not a multiple of 10 Hz (1 Hz never moved, 5 Hz
// moved 10 Hz up and never down); steps of 10 Hz and more keep the five-decimal text.
constexpr bool StepsInWholeHz(std::uint32_t stepHz) {
    return stepHz % 10 != 0;
}

// `hz` (the converted entry) plus or minus `times` steps of `stepHz` (FreqStep, or FreqStep x 10
// for the ten-fold buttons), computed in 64 bits. A step in whole Hz (StepsInWholeHz) keeps every
// Hz and is held to 0..kMaxHz. Any other step is rounded to whole 10 Hz as the five-decimal
// display rounds (halves away from zero: 999995 -> 1000000), then held to 0..kMaxSteppedHz: a
// step below 0 stops at 0 ("0.00000"), a step beyond the top stops at the top ("2147.48364");
// the result is then always a multiple of 10. The rule is chosen by `stepHz`, never by the
// distance, so `times` steps at once land where as many single steps do.
std::int32_t SteppedFrequencyHz(std::int32_t hz, std::uint32_t stepHz, StepDirection direction,
                                std::uint32_t times = 1);

// The whole step on entry text, as the step routines write it back into the entry box: convert
// (ConvertFrequency, which may raise its errors), step, and format with five decimals, or six
// for a step in whole Hz. "145.300", 10, Up -> "145.30001"; "145.300", 1, Up -> "145.300001";
// "145.300005", 5, Up, 2 times -> "145.300015".
std::string SteppedFrequencyText(std::string_view entryText, std::uint32_t stepHz,
                                 StepDirection direction, std::uint32_t times = 1);

}  // namespace receiver
