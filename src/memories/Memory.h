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
struct ImportReport {
    FileFormat format = FileFormat::Chirp;
    std::size_t read = 0;
    std::size_t imported = 0;
    std::vector<ImportLine> mapped;
    std::vector<ImportLine> skipped;
    std::optional<ReadProblem> failure;  // an import that fails adds nothing
    std::string Text() const;            // the report shown after every import
};
struct ImportResult {
    std::vector<Memory> rows;
    ImportReport report;
};
ImportResult Import(std::string_view bytes);

std::string Export(const std::vector<Memory>& rows, FileFormat format);

}  // namespace memories
