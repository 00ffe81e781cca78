// The list's own file: CHIRP CSV with the Filter column (ChirpFormat.h). Reading stops at the
// first line that cannot be read, with the rows before it.

#include <string>
#include <unordered_set>

#include "memories/ChirpFormat.h"
#include "memories/Csv.h"
#include "memories/Memory.h"

namespace memories {

ReadResult ReadListFile(std::string_view bytes) {
    ReadResult result;
    const CsvDocument document = ReadCsv(bytes);
    const std::vector<std::string>* header = nullptr;
    std::unordered_set<int> locations;  // a set, so that a long list reads in linear time
    for (const CsvRecord& record : document.records) {
        if (record.Blank()) {
            continue;
        }
        if (!header) {
            header = &record.fields;
            if (const auto missing = MissingChirpColumn(*header, true)) {
                result.failure =
                    ReadProblem{record.line, "not a memories file: the header has no " +
                                                 std::string(*missing) + " column"};
                return result;
            }
            continue;
        }
        ChirpRow row = ReadChirpRow(*header, record, 0);
        if (!row.memory) {
            result.failure = ReadProblem{record.line, row.refusal};
            return result;
        }
        if (!locations.insert(row.memory->location).second) {
            result.failure =
                ReadProblem{record.line, "location " + std::to_string(row.memory->location) +
                                             " is already used"};
            return result;
        }
        result.rows.push_back(std::move(*row.memory));
    }
    if (document.unterminatedQuoteLine) {
        result.failure =
            ReadProblem{*document.unterminatedQuoteLine, "a quoted field is not closed"};
    }
    return result;
}

std::string WriteListFile(const std::vector<Memory>& rows) {
    return WriteChirpRows(rows);
}

}  // namespace memories
