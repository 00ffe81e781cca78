// Import and export: the format told from the content, CHIRP CSV or gqrx bookmarks. The rows keep
// the file's locations, repeated or not, until they are placed among the list's.

#include <optional>
#include <string>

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

// Unlike ReadListFile, a row that is refused here is reported and passed over, and the rows after
// it are still read.
ImportResult ReadChirp(std::string_view bytes) {
    ImportResult result;
    std::optional<ChirpHeader> header;
    std::optional<ImportResult> failed;
    const std::optional<std::size_t> unclosed = ReadCsv(bytes, [&](CsvRecord& record) {
        // The callback cannot stop ReadCsv, so once the header has failed the remaining records
        // are ignored here.
        if (failed || record.Blank()) {
            return;
        }
        if (!header) {
            header.emplace(std::move(record.fields));
            if (const auto missing = MissingChirpColumn(*header, false)) {
                failed = Failed(FileFormat::Chirp, record.line,
                                "neither a CHIRP CSV file nor gqrx bookmarks: the header has no " +
                                    std::string(*missing) + " column");
            }
            return;
        }
        // Counted before the row is judged, so read is imported plus skipped: 10 rows with 2
        // refused give 10, 8 and 2.
        ++result.report.read;
        ChirpRow row = ReadChirpRow(*header, record, 0);
        if (!row.memory) {
            result.report.skipped.push_back({record.line, "skipped: " + row.refusal});
            return;
        }
        if (!row.mapped.empty()) {
            result.report.mapped.push_back({record.line, row.mapped});
        }
        // rows and lines grow together: PlaceImported looks up the line of a moved row by the
        // row's index.
        result.rows.push_back(std::move(*row.memory));
        result.lines.push_back(record.line);
    });
    // An unclosed quote discards even the rows already read, and is reported ahead of a bad
    // header.
    if (unclosed) {
        return Failed(FileFormat::Chirp, *unclosed, "a quoted field is not closed");
    }
    if (failed) {
        return std::move(*failed);
    }
    if (!header) {
        return Failed(FileFormat::Chirp, 1, "the file is empty");
    }
    // Without a Location column PlaceImported numbers the rows itself, after the list's last.
    result.ownLocations = header->location.has_value();
    result.report.imported = result.rows.size();
    return result;
}

}  // namespace

// Whatever is not recognised as gqrx goes to the CHIRP reader, which is why its header failure
// names both formats.
ImportResult Import(std::string_view bytes) {
    return LooksLikeGqrx(bytes) ? ReadGqrx(bytes) : ReadChirp(bytes);
}

std::string Export(const std::vector<Memory>& rows, FileFormat format) {
    return format == FileFormat::Gqrx ? WriteGqrx(rows) : WriteChirpRows(rows);
}

}  // namespace memories
