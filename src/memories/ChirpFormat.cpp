/*
 * Turns CHIRP CSV records into Memory rows and writes rows back as CHIRP CSV. On reading, column
 * positions found once from the header serve each record, and the first value that cannot be used
 * ends the row with a refusal in place of a memory. On writing, one header is worked out for all
 * rows together, then each row gives its text column by column. Both writing steps tell rows of
 * one file by the address of their shared name list, which saves looking the names up again.
 */
#include "memories/ChirpFormat.h"

#include <algorithm>
#include <charconv>

#include "core/Conversions.h"
#include "memories/ModeMapping.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

namespace memories {
namespace {

using core::Trimmed;

// What CHIRP writes in its columns for a new row; the panel's own columns are written from the
// row itself.
std::string_view DefaultText(std::string_view column) {
    struct Default {
        std::string_view column;
        std::string_view text;
    };
    static constexpr std::array<Default, 9> kDefaults{{
        {"Offset", "0.000000"},
        {"rToneFreq", "88.5"},
        {"cToneFreq", "88.5"},
        {"DtcsCode", "023"},
        {"DtcsPolarity", "NN"},
        {"RxDtcsCode", "023"},
        {"CrossMode", "Tone->Tone"},
        {"TStep", "5.00"},
        {"Power", "50W"},
    }};
    for (const Default& entry : kDefaults) {
        if (entry.column == column) {
            return entry.text;
        }
    }
    return {};
}

// The whole text must be one number: "12a", "1.5", "-3", blank text and a number too big for int
// all give nothing.
std::optional<int> ReadLocation(std::string_view text) {
    text = Trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// A refused text becomes an empty result, which equals no frequency, so ColumnText then writes
// fresh text.
std::optional<std::int32_t> ReadHz(std::string_view text) {
    try {
        return receiver::ConvertFrequency(Trimmed(text)).hz;
    } catch (const receiver::RefusedFrequencyText&) {
        return std::nullopt;
    }
}

// The Filter column: a filter text ("15KHz"), the caption with its blank ("15 KHz") also taken.
std::optional<int> ReadFilter(std::string_view text) {
    text = Trimmed(text);
    for (std::size_t i = 0; i < receiver::kFilters.size(); ++i) {
        if (text == receiver::kFilters.at(i).text || text == receiver::kFilters.at(i).caption) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ColumnIndex(const std::vector<std::string>& header,
                                       std::string_view name) {
    const auto found = std::ranges::find(header, name);
    if (found == header.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - header.begin());
}

// Where each column of the header written is among the fields of a row, found once for all the
// rows that share their names (the rows of one file).
class StoredColumns {
public:
    explicit StoredColumns(const std::vector<std::string>& header)
        : header_(header), at_(header.size()) {}

    // The text a row came with in a column of the header, by its index.
    std::optional<std::string_view> Text(const Memory& row, std::size_t column) {
        // Names are compared by address, not content, so a run of rows from one file pays for the
        // lookup once; a switch to another list, or to none, rebuilds the whole table.
        if (row.fields.Names() != names_) {
            names_ = row.fields.Names();
            at_.assign(header_.size(), std::nullopt);
            for (std::size_t c = 0; c < header_.size() && names_; ++c) {
                const auto found = std::ranges::find(*names_, header_[c]);
                if (found != names_->end()) {
                    at_[c] = static_cast<std::size_t>(found - names_->begin());
                }
            }
        }
        // A short row may lack fields its header names, so the position is checked against this
        // row's own size.
        const std::optional<std::size_t> at = at_[column];
        if (!at || *at >= row.fields.Size()) {
            return std::nullopt;
        }
        return row.fields[*at];
    }

private:
    // Held by reference, so the header must outlive this object and keep its columns.
    const std::vector<std::string>& header_;
    const std::vector<std::string>* names_ = nullptr;  // none: rows without fields of a file
    std::vector<std::optional<std::size_t>> at_;
};

// These columns are backed by Memory's own values; other columns just carry their text along.
bool IsPanelColumn(std::string_view column) {
    return column == "Location" || column == "Name" || column == "Frequency" || column == "Mode" ||
           column == "Filter" || column == "Skip" || column == "Comment";
}

// Whether a row must write a column it did not come with: its value differs from what reading
// the row without that column gives.
bool Needed(const Memory& row, std::string_view column) {
    if (column == "Location" || column == "Frequency" || column == "Mode") {
        return true;
    }
    if (column == "Name") {
        return !row.name.empty();
    }
    if (column == "Comment") {
        return !row.comment.empty();
    }
    if (column == "Skip") {
        return row.skip;
    }
    // The column can be left out for a mode's normal filter, because ReadChirpRow starts from that
    // filter.
    if (column == "Filter") {
        return row.filter != NormalFilter(row.mode);
    }
    return false;
}

// The text of a column for a row: the stored text while it still reads as the row's value.
std::string ColumnText(const Memory& row, std::string_view column,
                       std::optional<std::string_view> stored) {
    if (column == "Location") {
        // "007" stays while the location is 7; once that is edited to 8, "8" is written.
        // Unreadable stored text compares unequal and is replaced.
        return stored && ReadLocation(*stored) == row.location ? std::string(*stored)
                                                               : std::to_string(row.location);
    }
    if (column == "Name") {
        return row.name;
    }
    if (column == "Comment") {
        return row.comment;
    }
    if (column == "Frequency") {
        return stored && ReadHz(*stored) == row.hz ? std::string(*stored)
                                                   : receiver::FormatFrequencyTextWholeHz(row.hz);
    }
    if (column == "Mode") {
        // A name that was mapped to the nearest mode reads as that mode again, so the file's own
        // name survives until the mode is edited.
        return stored && ReadModeName(ModeSource::Chirp, Trimmed(*stored)).mode == row.mode
                   ? std::string(*stored)
                   : std::string(ModeName(ModeSource::Chirp, row.mode));
    }
    if (column == "Skip") {
        // Just the presence of a mark is compared, so "P" does not turn into "S" while the row is
        // still skipped.
        return stored && !Trimmed(*stored).empty() == row.skip ? std::string(*stored)
                                                               : std::string(row.skip ? "S" : "");
    }
    if (column == "Filter") {
        // Blank text stands for the normal filter of the row's present mode. When an edit of the
        // mode changes that normal filter but not the row's own, the blank no longer fits and the
        // filter is written out.
        if (stored && (Trimmed(*stored).empty() ? NormalFilter(row.mode) == row.filter
                                                : ReadFilter(*stored) == row.filter)) {
            return std::string(*stored);
        }
        return std::string(receiver::FilterText(row.filter).value_or(""));
    }
    return stored ? std::string(*stored) : std::string(DefaultText(column));
}

std::vector<std::string> HeaderOf(const std::vector<Memory>& rows) {
    std::vector<std::string> header;
    // With no rows the full layout is still wanted, so an empty list writes a header with every
    // column.
    bool anyNew = rows.empty();
    // The names of the fields the rows have, in the rows' order. The rows of one file share
    // their names: how many of each list are taken so far.
    std::vector<std::pair<const std::vector<std::string>*, std::size_t>> taken;
    for (const Memory& row : rows) {
        anyNew = anyNew || row.fields.Empty();
        const std::vector<std::string>* names = row.fields.Names();
        if (!names) {
            continue;
        }
        auto entry = std::ranges::find(taken, names, [](const auto& pair) { return pair.first; });
        if (entry == taken.end()) {
            entry = taken.insert(taken.end(), {names, 0});
        }
        // Resumes after the names already taken from this list: after a row of 5 fields, a row of
        // 7 looks just at names 5 and 6, counted from 0. The smaller of the two sizes keeps fields
        // beyond the header out.
        for (std::size_t i = entry->second; i < std::min(row.fields.Size(), names->size()); ++i) {
            const std::string& name = (*names)[i];
            if (!name.empty() && std::ranges::find(header, name) == header.end()) {
                header.push_back(name);
            }
        }
        entry->second = std::max(entry->second, std::min(row.fields.Size(), names->size()));
    }
    // A new row writes every column of the layout; a row from a file those it needs.
    for (const std::string_view column : kListColumns) {
        const bool wanted =
            anyNew || (IsPanelColumn(column) && std::ranges::any_of(rows, [&](const Memory& row) {
                           return Needed(row, column);
                       }));
        // Added columns go to the end, so the file's own column order is kept.
        if (wanted && std::ranges::find(header, column) == header.end()) {
            header.emplace_back(column);
        }
    }
    return header;
}

}  // namespace

// The list is shared and const so that rows can refer to it and be recognised by its address. An
// absent column leaves its position empty.
ChirpHeader::ChirpHeader(std::vector<std::string> columns)
    : names(std::make_shared<const std::vector<std::string>>(std::move(columns))) {
    location = ColumnIndex(*names, "Location");
    name = ColumnIndex(*names, "Name");
    frequency = ColumnIndex(*names, "Frequency");
    mode = ColumnIndex(*names, "Mode");
    filter = ColumnIndex(*names, "Filter");
    skip = ColumnIndex(*names, "Skip");
    comment = ColumnIndex(*names, "Comment");
}

// Names the first gap only: a header lacking both Frequency and Mode gives "Frequency".
std::optional<std::string_view> MissingChirpColumn(const ChirpHeader& header, bool needLocation) {
    if (needLocation && !header.location) {
        return "Location";
    }
    if (!header.frequency) {
        return "Frequency";
    }
    if (!header.mode) {
        return "Mode";
    }
    return std::nullopt;
}

ChirpRow ReadChirpRow(const ChirpHeader& header, CsvRecord& record, int location) {
    ChirpRow result;
    Memory memory;
    memory.location = location;
    // An absent column and a record too short to reach it look the same to the caller. The views
    // point into the record, so they hold just while its fields are untouched.
    const auto field = [&](std::optional<std::size_t> index) -> std::optional<std::string_view> {
        if (!index || *index >= record.fields.size()) {
            return std::nullopt;
        }
        return record.fields[*index];
    };
    // A Location column wins over the number passed in; once it exists, a blank or short cell is a
    // refusal, not a fallback to that number.
    if (header.location) {
        const auto text = field(header.location);
        const auto value = text ? ReadLocation(*text) : std::nullopt;
        if (!value) {
            result.refusal = "location '" + std::string(text.value_or("")) +
                             "' is not a whole number of 0 or more";
            return result;
        }
        memory.location = *value;
    }
    try {
        memory.hz = receiver::ConvertFrequency(Trimmed(field(header.frequency).value_or(""))).hz;
    } catch (const receiver::RefusedFrequencyText& refusal) {
        result.refusal = refusal.Message();
        return result;
    }
    const std::string_view modeName = Trimmed(field(header.mode).value_or(""));
    const ModeReading mode = ReadModeName(ModeSource::Chirp, modeName);
    if (!mode.mode) {
        result.refusal = mode.refusal;
        return result;
    }
    memory.mode = *mode.mode;
    if (mode.nearer) {
        result.mapped = "mapped " + std::string(modeName) + " to " +
                        std::string(receiver::ModeText(memory.mode).value_or(""));
    }
    // The mode must be known by now, since it decides the filter used when the cell is blank or
    // absent.
    memory.filter = NormalFilter(memory.mode);
    if (const auto filter = field(header.filter); filter && !Trimmed(*filter).empty()) {
        const auto value = ReadFilter(*filter);
        if (!value) {
            result.refusal = "filter '" + std::string(*filter) + "' is not one the panel has";
            return result;
        }
        memory.filter = *value;
    }
    memory.name = field(header.name).value_or("");
    memory.comment = field(header.comment).value_or("");
    memory.skip = !Trimmed(field(header.skip).value_or("")).empty();
    // Comes last because it takes the record's fields, which the views above point into.
    memory.fields = StoredFields(record.fields, header.names);
    result.memory = std::move(memory);
    return result;
}

std::string WriteChirpRows(const std::vector<Memory>& rows) {
    const std::vector<std::string> header = HeaderOf(rows);
    std::string text = CsvLine(header);
    StoredColumns storedColumns(header);
    std::vector<std::string> fields;
    for (const Memory& row : rows) {
        fields.clear();
        std::size_t kept = 0;  // the fields written: up to the last one the row has or needs
        for (std::size_t c = 0; c < header.size(); ++c) {
            const std::string& column = header[c];
            const std::optional<std::string_view> stored = storedColumns.Text(row, c);
            fields.push_back(ColumnText(row, column, stored));
            // A column counts when the row came with it, is new, or has a value that reading would
            // otherwise lose. With a header of Location, Frequency, Mode, Comment and a file row
            // of three fields, kept ends at 3 without a comment and at 4 with one.
            if (stored || row.fields.Empty() || (IsPanelColumn(column) && Needed(row, column))) {
                kept = fields.size();
            }
        }
        // Fields without a name go after every column of the header, so that none reads as one.
        bool unnamed = false;
        for (std::size_t i = 0; i < row.fields.Size() && !unnamed; ++i) {
            unnamed = row.fields.Name(i).empty();
        }
        // Without unnamed fields the tail past kept is cut, so short rows stay short. With them
        // the full width stays, since a cut would let the first unnamed field slide under a named
        // column.
        fields.resize(unnamed ? header.size() : kept);
        for (std::size_t i = 0; i < row.fields.Size(); ++i) {
            if (row.fields.Name(i).empty()) {
                fields.emplace_back(row.fields[i]);
            }
        }
        text += CsvLine(fields);
    }
    return text;
}

}  // namespace memories
