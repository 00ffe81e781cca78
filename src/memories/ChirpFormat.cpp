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

std::optional<int> ReadLocation(std::string_view text) {
    text = Trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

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

const std::string* StoredText(const Memory& row, std::string_view column) {
    for (const auto& [name, text] : row.columns) {
        if (name == column) {
            return &text;
        }
    }
    return nullptr;
}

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
    if (column == "Filter") {
        return row.filter != NormalFilter(row.mode);
    }
    return false;
}

// The text of a column for a row: the stored text while it still reads as the row's value.
std::string ColumnText(const Memory& row, std::string_view column, const std::string* stored) {
    if (column == "Location") {
        return stored && ReadLocation(*stored) == row.location ? *stored
                                                               : std::to_string(row.location);
    }
    if (column == "Name") {
        return row.name;
    }
    if (column == "Comment") {
        return row.comment;
    }
    if (column == "Frequency") {
        return stored && ReadHz(*stored) == row.hz ? *stored
                                                   : receiver::FormatFrequencyTextWholeHz(row.hz);
    }
    if (column == "Mode") {
        return stored && ReadModeName(ModeSource::Chirp, Trimmed(*stored)).mode == row.mode
                   ? *stored
                   : std::string(ModeName(ModeSource::Chirp, row.mode));
    }
    if (column == "Skip") {
        return stored && !Trimmed(*stored).empty() == row.skip ? *stored
                                                               : std::string(row.skip ? "S" : "");
    }
    if (column == "Filter") {
        if (stored && (Trimmed(*stored).empty() ? NormalFilter(row.mode) == row.filter
                                                : ReadFilter(*stored) == row.filter)) {
            return *stored;
        }
        return std::string(receiver::FilterText(row.filter).value_or(""));
    }
    return stored ? *stored : std::string(DefaultText(column));
}

std::vector<std::string> HeaderOf(const std::vector<Memory>& rows) {
    std::vector<std::string> header;
    bool anyNew = rows.empty();
    for (const Memory& row : rows) {
        anyNew = anyNew || row.columns.empty();
        for (const auto& [name, text] : row.columns) {
            if (!name.empty() && std::ranges::find(header, name) == header.end()) {
                header.push_back(name);
            }
        }
    }
    // A new row writes every column of the layout; a row from a file those it needs.
    for (const std::string_view column : kListColumns) {
        const bool wanted =
            anyNew || (IsPanelColumn(column) && std::ranges::any_of(rows, [&](const Memory& row) {
                           return Needed(row, column);
                       }));
        if (wanted && std::ranges::find(header, column) == header.end()) {
            header.emplace_back(column);
        }
    }
    return header;
}

}  // namespace

std::optional<std::string_view> MissingChirpColumn(const std::vector<std::string>& header,
                                                   bool needLocation) {
    for (const std::string_view column : {"Location", "Frequency", "Mode"}) {
        if ((column != "Location" || needLocation) && !ColumnIndex(header, column)) {
            return column;
        }
    }
    return std::nullopt;
}

ChirpRow ReadChirpRow(const std::vector<std::string>& header, const CsvRecord& record,
                      int location) {
    ChirpRow result;
    Memory memory;
    memory.location = location;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        memory.columns.emplace_back(i < header.size() ? header[i] : std::string(),
                                    record.fields[i]);
    }
    const auto field = [&](std::string_view column) -> std::optional<std::string_view> {
        const auto index = ColumnIndex(header, column);
        if (!index || *index >= record.fields.size()) {
            return std::nullopt;
        }
        return record.fields[*index];
    };
    if (const auto text = field("Location"); ColumnIndex(header, "Location")) {
        const auto value = text ? ReadLocation(*text) : std::nullopt;
        if (!value) {
            result.refusal = "location '" + std::string(text.value_or("")) +
                             "' is not a whole number of 0 or more";
            return result;
        }
        memory.location = *value;
    }
    const std::string frequency(field("Frequency").value_or(""));
    try {
        memory.hz = receiver::ConvertFrequency(Trimmed(frequency)).hz;
    } catch (const receiver::RefusedFrequencyText& refusal) {
        result.refusal = refusal.Message();
        return result;
    }
    const std::string modeName(Trimmed(field("Mode").value_or("")));
    const ModeReading mode = ReadModeName(ModeSource::Chirp, modeName);
    if (!mode.mode) {
        result.refusal = mode.refusal;
        return result;
    }
    memory.mode = *mode.mode;
    if (mode.nearer) {
        result.mapped = "mapped " + modeName + " to " +
                        std::string(receiver::ModeText(memory.mode).value_or(""));
    }
    memory.filter = NormalFilter(memory.mode);
    if (const auto filter = field("Filter"); filter && !Trimmed(*filter).empty()) {
        const auto value = ReadFilter(*filter);
        if (!value) {
            result.refusal = "filter '" + std::string(*filter) + "' is not one the panel has";
            return result;
        }
        memory.filter = *value;
    }
    memory.name = field("Name").value_or("");
    memory.comment = field("Comment").value_or("");
    memory.skip = !Trimmed(field("Skip").value_or("")).empty();
    result.memory = std::move(memory);
    return result;
}

std::string WriteChirpRows(const std::vector<Memory>& rows) {
    const std::vector<std::string> header = HeaderOf(rows);
    std::string text = CsvLine(header);
    for (const Memory& row : rows) {
        std::vector<std::string> fields;
        std::size_t kept = 0;  // the fields written: up to the last one the row has or needs
        for (const std::string& column : header) {
            const std::string* stored = StoredText(row, column);
            fields.push_back(ColumnText(row, column, stored));
            if (stored || row.columns.empty() || (IsPanelColumn(column) && Needed(row, column))) {
                kept = fields.size();
            }
        }
        fields.resize(kept);
        for (const auto& [name, value] : row.columns) {
            if (name.empty()) {
                fields.push_back(value);
            }
        }
        text += CsvLine(fields);
    }
    return text;
}

}  // namespace memories
