// The list's own file: CHIRP CSV with the Filter column (ChirpFormat.h). Reading stops at the
// first line that cannot be read, with the rows before it.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "memories/ChirpFormat.h"
#include "memories/Csv.h"
#include "memories/Memory.h"

namespace memories {

namespace {

// The first row (in the file's order) whose location an earlier row has: its index. The
// locations are sorted rather than put in a set, which would make a node for each row.
std::optional<std::size_t> FirstRepeatedLocation(const std::vector<Memory>& rows) {
    std::vector<std::pair<int, std::size_t>> byLocation;
    byLocation.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        byLocation.emplace_back(rows[i].location, i);
    }
    std::ranges::sort(byLocation);
    std::optional<std::size_t> first;
    for (std::size_t i = 1; i < byLocation.size(); ++i) {
        if (byLocation[i].first == byLocation[i - 1].first &&
            (!first || byLocation[i].second < *first)) {
            first = byLocation[i].second;
        }
    }
    return first;
}

}  // namespace

ReadResult ReadListFile(std::string_view bytes) {
    ReadResult result;
    std::optional<ChirpHeader> header;
    std::vector<std::size_t> lines;  // of each row
    const std::optional<std::size_t> unclosed = ReadCsv(bytes, [&](CsvRecord& record) {
        if (result.failure || record.Blank()) {
            return;
        }
        if (!header) {
            header.emplace(std::move(record.fields));
            if (const auto missing = MissingChirpColumn(*header, true)) {
                result.failure =
                    ReadProblem{record.line, "not a memories file: the header has no " +
                                                 std::string(*missing) + " column"};
            }
            return;
        }
        ChirpRow row = ReadChirpRow(*header, record, 0);
        if (!row.memory) {
            result.failure = ReadProblem{record.line, row.refusal};
            return;
        }
        result.rows.push_back(std::move(*row.memory));
        lines.push_back(record.line);
    });
    // Reading stops at the first row whose location is already used, as at any other.
    if (const std::optional<std::size_t> repeated = FirstRepeatedLocation(result.rows)) {
        result.failure = ReadProblem{
            lines[*repeated],
            "location " + std::to_string(result.rows[*repeated].location) + " is already used"};
        result.rows.resize(*repeated);
        return result;
    }
    if (unclosed && !result.failure) {
        result.failure = ReadProblem{*unclosed, "a quoted field is not closed"};
    }
    return result;
}

std::string WriteListFile(const std::vector<Memory>& rows) {
    return WriteChirpRows(rows);
}

}  // namespace memories
