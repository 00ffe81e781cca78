/*
 * Converts between text and integers and trims text views. StrToIntDef and StrToInt both go
 * through ParseInteger, which reports bad text as an empty optional; the first then falls back to
 * its default and the second raises. The parser moves one index through spaces, sign, prefix and
 * digits in that order, so a sign is only taken before the prefix: "-$10" is read, "$-10" is
 * refused.
 */
#include "core/Conversions.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Exception.h"

namespace core {
namespace {

int DigitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hexadecimal) {
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    }
    return -1;
}

// The one parser behind StrToIntDef and StrToInt; empty when the text is not an integer.
std::optional<int> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hexadecimal = false;
    if (i < text.size() && text[i] == '$') {
        hexadecimal = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexadecimal = true;
        i += 2;
    }

    const std::uint32_t base = hexadecimal ? 16u : 10u;
    // The magnitude may reach 2^31 for a negative value, 2^31 - 1 otherwise.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const int digit = DigitValue(text[i], hexadecimal);
        if (digit < 0) return std::nullopt;  // anything after the digits, blanks included
        // "$1F" goes 0, 1, then 1 * 16 + 15 = 31.
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        if (magnitude > limit) return std::nullopt;  // checked every digit: never wraps
    }
    if (digits == 0) return std::nullopt;  // "", "+", "$", "0x"

    // Negated in 64 bits, because a magnitude of 2147483648 does not fit a positive int.
    if (negative) return static_cast<int>(-static_cast<std::int64_t>(magnitude));
    return static_cast<int>(magnitude);
}

}  // namespace

int StrToIntDef(const std::string& text, int defaultValue) {
    return ParseInteger(text).value_or(defaultValue);
}

int StrToInt(const std::string& text) {
    const std::optional<int> value = ParseInteger(text);
    if (!value) throw Exception("'" + text + "' is not a valid integer value");
    return *value;
}

std::string IntToStr(long long value) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator,
    // so the length comes from result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string IntToHex(unsigned value, int digits) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string text;
    // Digits come out lowest first, hence the insertion at the front, and testing at the end lets
    // zero give "0". With 255 and 4 digits, "FF" is then filled to "00FF".
    do {
        text.insert(text.begin(), kHexDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    if (digits > 0 && text.size() < static_cast<std::size_t>(digits))
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

// The result is a view into the caller's characters and must not outlive them.
std::string_view Trimmed(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace core
