/*
 * Checks a memory's frequency text and location, returning the reason for a refusal or nothing
 * when the value is acceptable.
 */
#include <string>

#include "memories/Memory.h"
#include "receiver/FrequencyText.h"

namespace memories {

std::optional<std::string> RefuseFrequencyText(std::string_view mhzText) {
    try {
        // Only whether the conversion throws matters here; its result is dropped.
        receiver::ConvertFrequency(mhzText);
    } catch (const receiver::RefusedFrequencyText& refusal) {
        return refusal.Message();
    }
    return std::nullopt;
}

std::optional<std::string> RefuseLocation(const std::vector<Memory>& list, int location,
                                          std::optional<std::size_t> except) {
    if (location < 0) {
        return "location " + std::to_string(location) + " is negative: a location is 0 or more";
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        // `except` lets an edited row keep its own location; when unset it equals no index, so
        // every row is compared.
        if (i != except && list[i].location == location) {
            return "location " + std::to_string(location) + " is already used";
        }
    }
    return std::nullopt;
}

}  // namespace memories
