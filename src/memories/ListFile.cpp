// The list's own file: CHIRP CSV with the Filter column (ChirpFormat.h). Reading stops at the
// first line that cannot be read, with the rows before it.

#include <string>

#include "memories/ChirpFormat.h"
#include "memories/Csv.h"
#include "memories/Memory.h"

namespace memories {

ReadResult ReadListFile(std::string_view bytes) {
    ReadResult result;
    const CsvDocument document = ReadCsv(bytes);
    const std::vector<std::string>* header = nullptr;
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
        if (const auto refusal = RefuseLocation(result.rows, row.memory->location, std::nullopt)) {
            result.failure = ReadProblem{record.line, *refusal};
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
