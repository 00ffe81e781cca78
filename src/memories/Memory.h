#pragma once

// The memories a listener keeps: toolkit-free rows, the list, and the files they live in and are
// traded as. The list's own file is CHIRP's generic CSV layout with one more column, the panel's
// filter; imports also read gqrx's bookmarks.csv, told from the content.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace memories {

// The fields a row came with, in its file's order, and the names its file's header gives them
// (one list for all the rows of a file; a field beyond the header has none). The texts are kept
// one after another in one string, so that a long list takes little room.
class StoredFields {
public:
    StoredFields() = default;
    StoredFields(const std::vector<std::string>& fields,
                 std::shared_ptr<const std::vector<std::string>> names);

    std::size_t Size() const { return ends_.size(); }
    bool Empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t field) const;
    // The header's name of a field; empty when it has none.
    std::string_view Name(std::size_t field) const;
    const std::vector<std::string>* Names() const { return names_.get(); }

private:
    std::string text_;
    std::vector<std::uint32_t> ends_;
    std::shared_ptr<const std::vector<std::string>> names_;
};

// One channel. Mode and filter are rows of receiver::kModes and receiver::kFilters.
struct Memory {
    int location = 0;  // unique in a list, 0 or more
    std::string name;
    std::int32_t hz = 0;  // 0..receiver::kMaxHz
    int mode = 1;         // receiver::kModes index
    int filter = 0;       // receiver::kFilters index
    bool skip = false;    // left out of a scan
    std::string comment;
    // Every field the row came with, known or not: written back as they were, so a file nobody
    // edited stays byte for byte as it was.
    StoredFields fields;
};

// Why a value cannot be stored; nothing when it can.
std::optional<std::string> RefuseFrequencyText(std::string_view mhzText);  // "145.5" in MHz
std::optional<std::string> RefuseLocation(const std::vector<Memory>& list, int location,
                                          std::optional<std::size_t> except);

// A file read: the rows, and what could not be read.
struct ReadProblem {
    std::size_t line = 0;  // 1-based
    std::string reason;
};
struct ReadResult {
    std::vector<Memory> rows;
    std::optional<ReadProblem> failure;  // the file could not be read whole (from this line on)
};

// The list's own file, CHIRP's generic CSV with the filter after CHIRP's columns.
ReadResult ReadListFile(std::string_view bytes);
std::string WriteListFile(const std::vector<Memory>& rows);

// Import: CHIRP CSV or gqrx bookmarks.csv, told from the content.
enum class FileFormat { Chirp, Gqrx };
struct ImportLine {
    std::size_t line = 0;
    std::string reason;  // "mapped FM to NFM", "skipped: digital voice"...
};
struct MovedRow {
    std::size_t line = 0;
    int from = 0;  // the file's location, taken
    int to = 0;    // the free one it went to
};
struct ImportReport {
    FileFormat format = FileFormat::Chirp;
    std::size_t read = 0;
    std::size_t imported = 0;
    std::vector<MovedRow> moved;  // rows whose location was taken, in the file's order
    std::vector<ImportLine> mapped;
    std::vector<ImportLine> skipped;
    std::optional<ReadProblem> failure;  // an import that fails adds nothing
    // The report shown after every import: the counts (or why nothing was added), and the lines
    // behind them, those that share a reason together ("mapped FM to NFM: lines 2–39, 41"), and
    // rows moved one after another as one ("locations 1–9 were taken, moved to 10–18: lines
    // 2–10").
    std::string Summary() const;
    std::string Details() const;
};
struct ImportResult {
    std::vector<Memory> rows;
    std::vector<std::size_t> lines;  // the line each row was read from
    bool ownLocations = false;       // the file gave each row a location (CHIRP's Location)
    ImportReport report;
};
ImportResult Import(std::string_view bytes);

// Gives the imported rows locations that no row of `list` has and no two share. A row keeps the
// file's location where it is free, and only one already taken (in the list, or by an earlier
// row of the file) moves to the next free one above it; the report says which moved. Rows
// without locations of their own take the free ones after the list's last, in the file's order.
void PlaceImported(const std::vector<Memory>& list, ImportResult& imported);

std::string Export(const std::vector<Memory>& rows, FileFormat format);

}  // namespace memories
