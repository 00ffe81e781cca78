/*
 * Translates the mode names in CHIRP and gqrx files to mode indexes and back, and offers filter
 * lookups by index or bandwidth. Reading and writing search the same constant table, so a new name
 * needs only a new row. Several names may read as one mode, but only the row marked as written
 * supplies its name on the way out.
 */
#include "memories/ModeMapping.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "receiver/Commands.h"

namespace memories {
namespace {

constexpr int kLsb = receiver::IndexOf(receiver::Mode::Lsb);
constexpr int kUsb = receiver::IndexOf(receiver::Mode::Usb);
constexpr int kAm = receiver::IndexOf(receiver::Mode::Am);
constexpr int kCw = receiver::IndexOf(receiver::Mode::Cw);
constexpr int kNfm = receiver::IndexOf(receiver::Mode::Nfm);
constexpr int kWfm = receiver::IndexOf(receiver::Mode::Wfm);
constexpr int kNone = -1;

// Within one source, a mode should have a single row with `written` set, since ModeName takes the
// first it finds. `nearer` and `written` are independent: gqrx's "CW-U" has both, so it is
// reported as an approximation when read yet is still the name written for CW.
struct ModeRow {
    ModeSource source;
    std::string_view name;
    int mode;      // kNone: refused
    bool nearer;   // read as the nearest mode
    bool written;  // the name written for `mode`
    std::string_view refusal;
};

// clang-format off
constexpr std::array kModeTable{
    ModeRow{ModeSource::Chirp, "LSB", kLsb, false, true, {}},
    ModeRow{ModeSource::Chirp, "USB", kUsb, false, true, {}},
    ModeRow{ModeSource::Chirp, "AM", kAm, false, true, {}},
    ModeRow{ModeSource::Chirp, "NAM", kAm, true, false, {}},
    ModeRow{ModeSource::Chirp, "CW", kCw, false, true, {}},
    ModeRow{ModeSource::Chirp, "CWR", kCw, true, false, {}},
    ModeRow{ModeSource::Chirp, "NFM", kNfm, false, true, {}},
    ModeRow{ModeSource::Chirp, "FM", kNfm, true, false, {}},
    ModeRow{ModeSource::Chirp, "WFM", kWfm, false, true, {}},
    ModeRow{ModeSource::Chirp, "DV", kNone, false, false, "digital voice"},
    ModeRow{ModeSource::Chirp, "DN", kNone, false, false, "digital voice"},
    ModeRow{ModeSource::Chirp, "DMR", kNone, false, false, "digital voice"},
    ModeRow{ModeSource::Chirp, "P25", kNone, false, false, "digital voice"},
    ModeRow{ModeSource::Chirp, "DIG", kNone, false, false, "digital mode"},
    ModeRow{ModeSource::Gqrx, "LSB", kLsb, false, true, {}},
    ModeRow{ModeSource::Gqrx, "USB", kUsb, false, true, {}},
    ModeRow{ModeSource::Gqrx, "AM", kAm, false, true, {}},
    ModeRow{ModeSource::Gqrx, "AM-Sync", kAm, true, false, {}},
    ModeRow{ModeSource::Gqrx, "CW-U", kCw, true, true, {}},
    ModeRow{ModeSource::Gqrx, "CW-L", kCw, true, false, {}},
    ModeRow{ModeSource::Gqrx, "Narrow FM", kNfm, false, true, {}},
    ModeRow{ModeSource::Gqrx, "WFM (mono)", kWfm, false, true, {}},
    ModeRow{ModeSource::Gqrx, "WFM (stereo)", kWfm, true, false, {}},
    ModeRow{ModeSource::Gqrx, "WFM (oirt)", kWfm, true, false, {}},
    ModeRow{ModeSource::Gqrx, "Raw I/Q", kNone, false, false, "raw I/Q"},
};
// clang-format on

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char above 127 can be.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// Names must match whole, apart from case: "fm" from CHIRP reads as NFM with `nearer` set, while
// "FM " with a trailing space is unknown. An unusable name comes back without a mode and with the
// reason in `refusal`.
ModeReading ReadModeName(ModeSource source, std::string_view name) {
    for (const ModeRow& row : kModeTable) {
        if (row.source == source && SameIgnoringCase(row.name, name)) {
            if (row.mode == kNone) {
                return {std::nullopt, false, std::string(row.refusal)};
            }
            return {row.mode, row.nearer, {}};
        }
    }
    return {std::nullopt, false, "unknown mode '" + std::string(name) + "'"};
}

// Returns an empty view for an index without a written row, kNone included, as refused rows are
// never marked written.
std::string_view ModeName(ModeSource source, int mode) {
    for (const ModeRow& row : kModeTable) {
        if (row.source == source && row.mode == mode && row.written) {
            return row.name;
        }
    }
    return {};
}

int NormalFilter(int mode) {
    const std::optional<receiver::Mode> row = receiver::ModeAt(mode);
    // A mode index outside the table gives filter index 0 instead of failing.
    return row ? receiver::IndexOf(receiver::Row(*row).normalFilter) : 0;
}

int FilterHz(int filter) {
    return receiver::Row(receiver::FilterAt(filter).value_or(receiver::Filter::Khz3)).widthHz;
}

int FilterHolding(long long bandwidthHz) {
    return receiver::IndexOf(receiver::FilterHolding(bandwidthHz));
}

}  // namespace memories
