// Where imported rows go among the list's: the free locations found through a map from each
// taken location to a free one at or above it, shortened as it is walked, so that placing n
// rows costs about n steps however many of them want the same location.

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "memories/Memory.h"

namespace memories {
namespace {

class FreeLocations {
public:
    void Take(long long location) { next_[location] = location + 1; }
    bool Taken(long long location) const { return next_.contains(location); }

    // The lowest free location at or above `from`, or at or above 0 when there is none below
    // the highest a location can be.
    int FirstFree(long long from) {
        long long found = Walk(from);
        if (found > INT_MAX) {
            found = Walk(0);
        }
        return static_cast<int>(found);
    }

private:
    long long Walk(long long from) {
        long long location = from;
        std::vector<long long> walked;
        for (auto it = next_.find(location); it != next_.end(); it = next_.find(location)) {
            walked.push_back(location);
            location = it->second;
        }
        for (const long long step : walked) {
            next_[step] = location;
        }
        return location;
    }

    std::unordered_map<long long, long long> next_;  // a taken location: where to look next
};

}  // namespace

void PlaceImported(const std::vector<Memory>& list, ImportResult& imported) {
    FreeLocations free;
    long long afterList = 0;
    for (const Memory& memory : list) {
        free.Take(memory.location);
        afterList = std::max(afterList, static_cast<long long>(memory.location) + 1);
    }
    std::vector<Memory>& rows = imported.rows;
    if (!imported.ownLocations) {
        for (Memory& memory : rows) {
            memory.location = free.FirstFree(afterList);
            free.Take(memory.location);
        }
        return;
    }
    // Every row that can keep its location keeps it; only then do the others move.
    std::vector<bool> moves(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        moves[i] = free.Taken(rows[i].location);
        if (!moves[i]) {
            free.Take(rows[i].location);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!moves[i]) {
            continue;
        }
        const int wanted = rows[i].location;
        rows[i].location = free.FirstFree(static_cast<long long>(wanted) + 1);
        free.Take(rows[i].location);
        imported.report.moved.push_back({imported.lines.at(i), wanted, rows[i].location});
    }
}

}  // namespace memories
