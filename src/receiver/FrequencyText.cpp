#include "receiver/FrequencyText.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "core/Conversions.h"
#include "core/Exception.h"

namespace receiver {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void ThrowNotANumber(std::string_view text) {
    throw RefusedFrequencyText("'" + std::string(text) + "' is not a valid floating point value",
                               text);
}

[[noreturn]] void ThrowOutOfRange(std::string_view text) {
    throw RefusedFrequencyText(
        "'" + std::string(text) +
            "' is not a frequency the receiver can take: enter 0 to 2147.483647 MHz",
        text);
}

// An exponent is held to this size: far beyond any that changes the outcome (a value needs at
// most ten digits of Hz), small enough that the sums below never overflow 64 bits.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

}  // namespace

Frequency ConvertFrequency(std::string_view text) {
    // Leading and trailing spaces are ignored.
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);

    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::size_t numberStart = i;

    // Mantissa: digits with at most one ".".
    const std::size_t integerStart = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    const std::string_view integerDigits = t.substr(integerStart, i - integerStart);
    bool hasPoint = false;
    std::string_view fractionDigits;
    if (i < t.size() && t[i] == '.') {
        hasPoint = true;
        const std::size_t fractionStart = ++i;
        while (i < t.size() && IsDigit(t[i])) ++i;
        fractionDigits = t.substr(fractionStart, i - fractionStart);
    }
    if (integerDigits.empty() && fractionDigits.empty() && !hasPoint) ThrowNotANumber(text);

    // Optional exponent: E or e, optional sign, at least one digit. Held to kExponentCap.
    std::int64_t exponent = 0;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            exponentNegative = t[i] == '-';
            ++i;
        }
        const std::size_t exponentStart = i;
        for (; i < t.size() && IsDigit(t[i]); ++i) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (t[i] - '0');
        }
        if (i == exponentStart) ThrowNotANumber(text);
        if (exponent > kExponentCap) exponent = kExponentCap;
        if (exponentNegative) exponent = -exponent;
    }
    if (i != t.size()) ThrowNotANumber(text);  // a second ".", a letter, an inner space, ...

    // The value is D x 10^scale Hz, D the mantissa's digits as one whole number: exact.
    std::string digits;
    digits.reserve(integerDigits.size() + fractionDigits.size());
    digits.append(integerDigits).append(fractionDigits);
    std::int64_t scale = exponent - static_cast<std::int64_t>(fractionDigits.size()) + 6;
    std::size_t first = digits.find_first_not_of('0');
    std::string_view significant;
    if (first != std::string::npos) {
        std::size_t last = digits.find_last_not_of('0');
        significant = std::string_view(digits).substr(first, last - first + 1);
        scale += static_cast<std::int64_t>(digits.size() - 1 - last);  // trailing zeros
    }

    Frequency result;
    if (significant.empty()) return result;  // zero, "-0" and a lone "." included
    if (negative) ThrowOutOfRange(text);

    // Digits of Hz before the cut: more than ten is 10,000,000,000 Hz or more.
    const std::int64_t wholeDigits = static_cast<std::int64_t>(significant.size()) + scale;
    if (wholeDigits > 10) ThrowOutOfRange(text);
    std::int64_t hz = 0;
    if (wholeDigits > 0) {
        const std::size_t kept =
            std::min(static_cast<std::size_t>(wholeDigits), significant.size());
        for (std::size_t k = 0; k < kept; ++k) hz = hz * 10 + (significant[k] - '0');
        for (std::int64_t k = static_cast<std::int64_t>(kept); k < wholeDigits; ++k) hz *= 10;
    }
    // The value is at least 2147483648 Hz exactly when its whole Hz are.
    if (hz > kMaxHz) ThrowOutOfRange(text);
    result.hz = static_cast<std::int32_t>(hz);

    // MHz as a double, for show only; locale-free. Within range nothing overflows, and a value
    // too small for a double (1e-999999999) reads as 0.
    const std::string_view number = t.substr(numberStart);
    double mhz = 0.0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), mhz);
    result.mhz = parsed.ec == std::errc() ? mhz : 0.0;
    return result;
}

std::int64_t RoundToTenHz(std::int64_t hz) {
    std::int64_t tens = hz / 10;  // toward zero
    const std::int64_t rest = hz % 10;
    if (rest >= 5) ++tens;
    if (rest <= -5) --tens;
    return tens * 10;
}

namespace {

// `hz` (a multiple of `unitHz`) as MHz with as many decimals as one unit needs.
std::string FixedMHzText(std::int64_t hz, std::int64_t unitHz, std::size_t decimals) {
    const std::int64_t units = (hz < 0 ? -hz : hz) / unitHz;
    const std::int64_t perMHz = 1000000 / unitHz;
    const std::string fraction = core::IntToStr(units % perMHz);
    std::string text = hz < 0 ? "-" : "";
    text += core::IntToStr(units / perMHz);
    text += '.';
    text.append(decimals - fraction.size(), '0');
    text += fraction;
    return text;
}

}  // namespace

std::string FormatFrequencyText(std::int32_t hz) {
    return FixedMHzText(RoundToTenHz(hz), 10, 5);
}

std::string FormatFrequencyTextWholeHz(std::int64_t hz) {
    return FixedMHzText(hz, 1, 6);
}

std::string FormatFrequencyTextShort(std::int64_t hz) {
    std::string text = FixedMHzText(hz, 1, 6);
    const std::size_t kept = text.find_last_not_of('0') + 1;
    text.resize(std::max(kept, text.size() - 3));
    return text;
}

}  // namespace receiver
