#pragma once

#include <string>
#include <string_view>

namespace core {

// The platform's integer conversions, as the settings store and the setup window's
// lists use them. Pure functions: no locale, no global state, no floating point.

// Reads `text` as a 32-bit signed integer the way the platform's StrToIntDef does:
//   - any number of leading spaces (' ' only; nothing else is skipped),
//   - at most one sign, "+" or "-",
//   - then either decimal digits, or hexadecimal digits (either case) after "$", "0x" or "0X",
//   - and nothing after the digits: a trailing space counts as "anything else".
// The signed result must fit 32 bits: 2147483647 and -2147483648 are taken, 2147483648 is not,
// and the same bound holds for hexadecimal ("$7FFFFFFF" is taken, "0xFFFFFFFF" is not, "-$10" is
// -16). Any text that breaks a rule, the empty text included, gives `defaultValue`.
int StrToIntDef(const std::string& text, int defaultValue);

// The same reading; on failure raises core::Exception with the message
// "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);

// Signed decimal text: no leading zeros, no blanks, "-" before negatives.
std::string IntToStr(long long value);

// Upper-case hexadecimal text of `value`, filled with "0" on the left to at least `digits`
// characters (a value that needs more digits keeps them all; `digits` <= 0 means no fill).
std::string IntToHex(unsigned value, int digits);

// The text without the characters of `blanks` at either end (spaces and tabs by default).
std::string_view Trimmed(std::string_view text, std::string_view blanks = " \t");

}  // namespace core
