#pragma once

// The numbers the benches are given on their command lines or in the environment. A text that
// does not read whole as a number gives the default, so a slip of the keyboard cannot run a bench
// with no rounds at all.

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

namespace bench {

template <class Number>
Number NumberOr(const char* text, Number fallback) {
    if (!text) return fallback;
    const std::string_view view(text);
    Number value{};
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() ? value : fallback;
}

// Argument `index` and no less than `least`; the default when it is missing or no number.
template <class Number>
Number ArgumentOr(int argc, char** argv, int index, Number least, Number fallback) {
    return argc > index ? std::max(least, NumberOr(argv[index], fallback)) : fallback;
}

}  // namespace bench
