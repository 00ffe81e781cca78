#pragma once

#include <cstddef>
#include <initializer_list>

// Where the panel keeps what is its own: the vendor's folder, and the program's folder below it.
// The settings store (the registry key Software\<vendor>\<program>, or the file
// <vendor>/<program>.conf), the port entries (<vendor>/<program>/ports) and the memories' file
// (<vendor>/<program>/memories.csv) are named from these two.
namespace core {

inline constexpr char kVendorFolder[] = "Kavro Programs";
inline constexpr char kProgramFolder[] = "Quarnel";

// Writes the parts one after the other into `text`, when compiled, so that names built from the
// two above need no second spelling. A text longer than N - 1 characters does not compile.
template <std::size_t N>
constexpr void JoinInto(char (&text)[N], std::initializer_list<const char*> parts) {
    std::size_t at = 0;
    for (const char* part : parts)
        for (; *part != '\0'; ++part) text[at++] = *part;
    text[at] = '\0';
}

// Such a joined text as a constant of its own.
template <std::size_t N>
struct JoinedText {
    constexpr JoinedText(std::initializer_list<const char*> parts) { JoinInto(text, parts); }
    char text[N]{};
};

}  // namespace core
