// core::StrToIntDef, StrToInt and IntToStr against a plain reference reading of the same rules:
// leading blanks, one sign, decimal digits or hexadecimal ones after "$", "0x" or "0X", nothing
// after them, and a value that fits 32 bits. The input is read as text, and its first eight
// bytes also as a number written out in decimal (with blanks, a sign and zeros in front), which
// must read back as itself whenever it fits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/Conversions.h"
#include "core/Exception.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text, long long got) {
    std::fprintf(stderr, "%s\n  text: [%.*s]\n  got:  %lld\n", what, int(text.size()), text.data(),
                 got);
    std::abort();
}

int Digit(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The reference: the digits are checked first, then their value is taken with 128 bits.
std::optional<int> Reference(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    t.remove_prefix(i);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.starts_with('$')) {
        base = 16;
        t.remove_prefix(1);
    } else if (t.starts_with("0x") || t.starts_with("0X")) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (Digit(c, base) < 0) return std::nullopt;
    while (t.size() > 1 && t[0] == '0') t.remove_prefix(1);
    if (t.size() > 12) return std::nullopt;  // far above 2^31 in either base
    __int128 value = 0;
    for (char c : t) value = value * base + Digit(c, base);
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return int(value);
}

void Check(const std::string& text) {
    const std::optional<int> expected = Reference(text);
    // Two defaults tell "the default came back" from "the text holds the default".
    const int a = core::StrToIntDef(text, 17);
    const int b = core::StrToIntDef(text, -4);
    if (expected) {
        if (a != *expected || b != *expected) Fail("a valid text read wrong", text, a);
    } else if (a != 17 || b != -4) {
        Fail("an invalid text read as a number", text, a);
    }

    try {
        const int value = core::StrToInt(text);
        if (!expected || value != *expected) Fail("StrToInt disagrees", text, value);
    } catch (const core::Exception& e) {
        if (expected) Fail("StrToInt refused a valid text", text, *expected);
        if (e.Message() != "'" + text + "' is not a valid integer value")
            Fail("StrToInt refused with a foreign message", text, 0);
    }

    if (expected && core::StrToIntDef(core::IntToStr(*expected), 17) != *expected)
        Fail("IntToStr does not read back", core::IntToStr(*expected), *expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(std::string(reinterpret_cast<const char*>(data), size));

    if (size >= 9) {
        std::int64_t number = 0;
        std::memcpy(&number, data, sizeof number);
        const unsigned shape = data[8];
        std::string text(shape & 3, ' ');  // blanks
        if (number < 0)
            text += '-';
        else if (shape & 4)
            text += '+';
        text.append((shape >> 3) & 7, '0');  // zeros
        const std::uint64_t magnitude = number < 0 ? ~static_cast<std::uint64_t>(number) + 1
                                                   : static_cast<std::uint64_t>(number);
        text += std::to_string(magnitude);
        const int got = core::StrToIntDef(text, 17);
        const bool fits = number >= INT32_MIN && number <= INT32_MAX;
        if (fits && got != number) Fail("an in-range decimal text read wrong", text, got);
        if (!fits && got != 17) Fail("an out-of-range decimal text taken", text, got);
        Check(text);
    }
    return 0;
}
