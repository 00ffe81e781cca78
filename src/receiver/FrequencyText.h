#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/Exception.h"

namespace receiver {

// The frequency conversion: the entry box's text in MHz -> the value in MHz and the
// frequency in whole Hz. And the texts that turn whole Hz back into MHz, one for each form: the
// five-decimal entry text, the six-decimal text and the short one a list shows. None depends on
// the locale: the decimal separator is always ".".

// ConvertFrequency's refusal of an entry text, with that text: the same text refused again (by
// each command that reads the entry box) is one failure met again.
class RefusedFrequencyText : public core::Exception {
public:
    RefusedFrequencyText(std::string message, std::string_view text)
        : core::Exception(std::move(message)), text_(text) {}
    const std::string& Text() const noexcept { return text_; }

private:
    std::string text_;
};

struct Frequency {
    double mhz = 0.0;     // the value as read (FrequencyMHz); for display and logs only
    std::int32_t hz = 0;  // the value x 1,000,000, cut toward zero (FrequencyHz); 0..kMaxHz
};

// The largest frequency the frequency command carries: 2147.483647 MHz.
inline constexpr std::int32_t kMaxHz = 2147483647;

// Reads the entry text (8-bit, UTF-8 or ASCII). Accepted, after dropping leading and trailing
// spaces (' ' only):
//   [+|-] digits-with-at-most-one-"." [ (E|e) [+|-] digits ]
// where the part before the exponent holds at least one digit or the "." (a lone "." reads as 0),
// and an exponent marker needs at least one digit after it. Hz is taken EXACTLY on the decimal
// digits as written, never through a double: 145.3000009 -> 145300000, 14.2 -> 14200000,
// 2147.483647 -> 2147483647. Exponents of any size are handled at once, without overflow.
//
// Raises RefusedFrequencyText:
//   - "'<text>' is not a valid floating point value" when the text is not such a number
//     (the text exactly as given, so an empty entry gives "'' is not a valid ...");
//   - "'<text>' is not a frequency the receiver can take: enter 0 to 2147.483647 MHz" when the
//     value is 2147.483648 MHz or more, or below zero ("-0" is zero and is taken; "-0.0000001"
//     is refused, although it would cut to 0 Hz).
Frequency ConvertFrequency(std::string_view text);

// The five-decimal MHz text of a frequency, as a step writes it into the entry box:
// "145.30001", "7.10000", "0.49999", "10.00000", "2147.48364". Pure integer arithmetic.
// Meant for multiples of 10 Hz in 0..2147483640 (what a step gives, see Tuning.h); any other
// value is first rounded with RoundToTenHz (999995 -> "1.00000"), and a value that is negative
// after that rounding gets a "-" in front.
std::string FormatFrequencyText(std::int32_t hz);

// The six-decimal MHz text: whole Hz, nothing rounded ("145.300001", "0.000005", "2147.483647"),
// for steps finer than the five-decimal text can show, a remote client's frequency and a
// decoder's (which may read one beyond kMaxHz). A negative value gets a "-" in front.
std::string FormatFrequencyTextWholeHz(std::int64_t hz);

// The shortest MHz text of whole Hz with at least three decimals: trailing zeros of the six
// dropped ("156.800", "7.0501", "7.000001", "0.000"), as the memories show a frequency.
std::string FormatFrequencyTextShort(std::int64_t hz);

// Whole Hz rounded to a multiple of 10 Hz, halves away from zero: the rounding at the fifth
// decimal of MHz that the five-decimal text makes (999995 -> 1000000, -5 -> -10, 4 -> 0).
std::int64_t RoundToTenHz(std::int64_t hz);

}  // namespace receiver
