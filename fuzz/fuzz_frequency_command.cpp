// The frequency conversion and the frequency command. Whatever text the entry box holds, the
// conversion either refuses it with its own message or gives whole Hz from which every mode and
// filter (and a text matching none) builds exactly 20 bytes of the shape
//   K0 [0-9]{10} (00|01|02|03|05|06) (00|01|02|03|04) 00 CR LF
// carrying those Hz. Plain decimal text is checked against integer arithmetic, and the step's
// five-decimal text must convert back to the Hz it was made from.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/Exception.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text, std::string_view detail) {
    std::fprintf(stderr, "%s\n  text:   [%.*s]\n  detail: [%.*s]\n", what, int(text.size()),
                 text.data(), int(detail.size()), detail.data());
    std::abort();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool OneOf(std::string_view field, std::initializer_list<std::string_view> codes) {
    for (std::string_view code : codes)
        if (field == code) return true;
    return false;
}

bool HasCommandShape(std::string_view c) {
    if (c.size() != 20 || !c.starts_with("K0") || !c.ends_with("00\r\n")) return false;
    for (std::size_t i = 2; i < 12; ++i)
        if (!IsDigit(c[i])) return false;
    return OneOf(c.substr(12, 2), {"00", "01", "02", "03", "05", "06"}) &&
           OneOf(c.substr(14, 2), {"00", "01", "02", "03", "04"});
}

// Whole Hz of "d{1,4}" or "d{0,4}.d{0,6}" (a digit somewhere), by integer arithmetic only;
// nothing for any other text.
std::optional<std::int64_t> PlainHz(std::string_view t) {
    const std::size_t point = t.find('.');
    const std::string_view whole = t.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
    if (whole.size() > 4 || fraction.size() > 6 || whole.size() + fraction.size() == 0)
        return std::nullopt;
    std::int64_t hz = 0;
    for (char c : whole) {
        if (!IsDigit(c)) return std::nullopt;
        hz = hz * 10 + (c - '0');
    }
    std::int64_t unit = 1000000;
    std::int64_t fractionHz = 0;
    for (char c : fraction) {
        if (!IsDigit(c)) return std::nullopt;
        unit /= 10;
        fractionHz += (c - '0') * unit;
    }
    return hz * 1000000 + fractionHz;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    receiver::Frequency frequency;
    try {
        frequency = receiver::ConvertFrequency(text);
    } catch (const core::Exception& e) {
        const std::string quoted = "'" + text + "' is not a";
        if (!e.Message().starts_with(quoted))
            Fail("refused with a foreign message", text, e.Message());
        if (const auto plain = PlainHz(text); plain && *plain <= receiver::kMaxHz)
            Fail("plain decimal text refused", text, e.Message());
        return 0;
    }
    if (frequency.hz < 0 || frequency.hz > receiver::kMaxHz) Fail("Hz out of range", text, "");
    if (const auto plain = PlainHz(text); plain && *plain > receiver::kMaxHz)
        Fail("too high a frequency taken", text, std::to_string(frequency.hz));
    else if (plain && *plain != frequency.hz)
        Fail("plain decimal text read wrong", text, std::to_string(frequency.hz));

    std::string digits = std::to_string(frequency.hz);
    digits.insert(0, 10 - digits.size(), '0');
    std::string modes[receiver::kModes.size() + 1];
    std::string filters[receiver::kFilters.size() + 1];
    for (std::size_t i = 0; i < receiver::kModes.size(); ++i) modes[i] = receiver::kModes[i].text;
    for (std::size_t i = 0; i < receiver::kFilters.size(); ++i)
        filters[i] = receiver::kFilters[i].text;
    modes[receiver::kModes.size()] = "usb";  // matches no row
    filters[receiver::kFilters.size()] = "3 KHz";
    for (const std::string& mode : modes) {
        for (const std::string& filter : filters) {
            const std::string command = receiver::FrequencyCommand(frequency.hz, mode, filter);
            if (!HasCommandShape(command)) Fail("command of the wrong shape", text, command);
            if (command.substr(2, 10) != digits) Fail("command carries other Hz", text, command);
        }
    }

    // What a step writes back into the entry box converts to the same Hz, rounded to 10 Hz.
    if (frequency.hz <= receiver::kMaxHz - 4) {
        const std::string shown = receiver::FormatFrequencyText(frequency.hz);
        const std::int32_t back = receiver::ConvertFrequency(shown).hz;
        if (back != receiver::RoundToTenHz(frequency.hz))
            Fail("step text reads back wrong", text, shown);
    }
    return 0;
}
