/*
 * Turns the schedule into words: OnNow picks the broadcasts near a frequency that are or may be on
 * the air, and Announcement makes one sentence of its result. The entries hold indexes, not
 * broadcasts, so Announcement must be given the same unchanged vector that OnNow searched.
 */
#include "schedule/OnNow.h"

#include <algorithm>

#include "schedule/Codes.h"

namespace schedule {

std::vector<OnNowEntry> OnNow(const std::vector<Broadcast>& broadcasts, std::int32_t hz,
                              std::int32_t toleranceHz, Moment moment) {
    std::vector<OnNowEntry> entries;
    for (const std::size_t index : NearFrequency(broadcasts, hz, toleranceHz)) {
        const OnAir status = OnAirAt(broadcasts[index], moment);
        if (status != OnAir::No) entries.push_back({index, status});
    }
    // Stable, so the sure and the doubtful entries each keep the order NearFrequency gave them.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const OnNowEntry& e) { return e.status == OnAir::Yes; });
    return entries;
}

std::string KhzText(std::int32_t hz) {
    std::string text = std::to_string(hz / 1000);
    if (const int rest = hz % 1000; rest != 0) {
        // Adding 1000 keeps the leading zeros: 3265100 Hz leaves 100, "1100" is cut to "100" and
        // trimmed to "1", giving "3265.1". A rest of 5 gives "005". The trimming ends because a
        // rest other than zero has another digit.
        std::string fraction = std::to_string(1000 + rest).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

std::string TimesText(const Broadcast& b) {
    const auto hhmm = [](int minutes) {
        // The 10000 pads to four digits in the same way: minute 65 gives 10105 and "0105", and
        // 1440 gives "2400".
        const std::string text = std::to_string(10000 + (minutes / 60) * 100 + minutes % 60);
        return text.substr(1);
    };
    return hhmm(b.startMinute) + "-" + hhmm(b.endMinute);
}

std::string Words(const Broadcast& b) {
    std::string words = b.station;
    for (const std::string& part : {LanguageNames(b.language), TargetName(b.target)})
        if (!part.empty()) words += ", " + part;
    return words;
}

std::string Announcement(const std::vector<Broadcast>& broadcasts,
                         const std::vector<OnNowEntry>& entries, std::int32_t hz) {
    if (entries.empty()) return KhzText(hz) + " kHz: nothing scheduled now";
    // Each frequency named once, before the first of its broadcasts.
    std::string text;
    // Zero is no frequency the reader accepts, so the first entry names its own.
    std::int32_t named = 0;
    for (const OnNowEntry& entry : entries) {
        const Broadcast& b = broadcasts[entry.index];
        if (!text.empty()) text += "; ";
        if (b.hz != named) text += KhzText(b.hz) + " kHz: ";
        named = b.hz;
        if (entry.status == OnAir::Maybe) text += "maybe ";
        text += Words(b);
    }
    return text;
}

}  // namespace schedule
