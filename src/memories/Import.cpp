// Import and export: the format told from the content, CHIRP CSV or gqrx bookmarks.

#include <string>
#include <unordered_set>

#include "memories/ChirpFormat.h"
#include "memories/Csv.h"
#include "memories/GqrxFormat.h"
#include "memories/Memory.h"

namespace memories {
namespace {

ImportResult Failed(FileFormat format, std::size_t line, std::string reason) {
    ImportResult result;
    result.report.format = format;
    result.report.failure = ReadProblem{line, std::move(reason)};
    return result;
}

ImportResult ReadChirp(std::string_view bytes) {
    const CsvDocument document = ReadCsv(bytes);
    if (document.unterminatedQuoteLine) {
        return Failed(FileFormat::Chirp, *document.unterminatedQuoteLine,
                      "a quoted field is not closed");
    }
    ImportResult result;
    const std::vector<std::string>* header = nullptr;
    std::unordered_set<int> locations;
    for (const CsvRecord& record : document.records) {
        if (record.Blank()) {
            continue;
        }
        if (!header) {
            header = &record.fields;
            if (const auto missing = MissingChirpColumn(*header, false)) {
                return Failed(FileFormat::Chirp, record.line,
                              "neither a CHIRP CSV file nor gqrx bookmarks: the header has no " +
                                  std::string(*missing) + " column");
            }
            continue;
        }
        ++result.report.read;
        ChirpRow row = ReadChirpRow(*header, record, static_cast<int>(result.rows.size()));
        if (row.memory) {
            if (!locations.insert(row.memory->location).second) {
                row.refusal =
                    "location " + std::to_string(row.memory->location) + " is already used";
                row.memory.reset();
            }
        }
        if (!row.memory) {
            result.report.skipped.push_back({record.line, "skipped: " + row.refusal});
            continue;
        }
        if (!row.mapped.empty()) {
            result.report.mapped.push_back({record.line, row.mapped});
        }
        result.rows.push_back(std::move(*row.memory));
    }
    if (!header) {
        return Failed(FileFormat::Chirp, 1, "the file is empty");
    }
    result.report.imported = result.rows.size();
    return result;
}

}  // namespace

ImportResult Import(std::string_view bytes) {
    return LooksLikeGqrx(bytes) ? ReadGqrx(bytes) : ReadChirp(bytes);
}

std::string Export(const std::vector<Memory>& rows, FileFormat format) {
    return format == FileFormat::Gqrx ? WriteGqrx(rows) : WriteChirpRows(rows);
}

}  // namespace memories
