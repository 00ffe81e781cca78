#pragma once

// CHIRP's generic CSV layout, with the panel's filter in one more column, Filter, after CHIRP's
// own. Filter holds the panel's filter texts without a blank ("3KHz", "230KHz"); an empty or
// missing Filter is the mode's normal filter. Frequency is MHz with six decimals ("146.520000"),
// Mode is CHIRP's mode name, Skip is empty or any mark (CHIRP writes "S" and "P").
//
// A row keeps every field it came with under its header's name (fields beyond the header under
// an empty name). Written back, a field keeps its text while it still reads as the row's value,
// so a file nobody edited is written as it was when it was written as CHIRP writes (CR LF line
// ends, fields quoted only when they must be, no blank lines).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memories/Csv.h"
#include "memories/Memory.h"

namespace memories {

inline constexpr std::array<std::string_view, 22> kListColumns{
    "Location",  "Name",      "Frequency", "Duplex",       "Offset",     "Tone",
    "rToneFreq", "cToneFreq", "DtcsCode",  "DtcsPolarity", "RxDtcsCode", "CrossMode",
    "Mode",      "TStep",     "Skip",      "Power",        "Comment",    "URCALL",
    "RPT1CALL",  "RPT2CALL",  "DVCODE",    "Filter"};

// One record read against the header.
struct ChirpRow {
    std::optional<Memory> memory;
    std::string refusal;  // why the row cannot be used, when it cannot
    std::string mapped;   // "mapped FM to NFM" when the mode is the nearest one
};

// The header (the first record): the columns' names, and where the panel's own columns are.
struct ChirpHeader {
    explicit ChirpHeader(std::vector<std::string> columns);

    std::shared_ptr<const std::vector<std::string>> names;
    std::optional<std::size_t> location, name, frequency, mode, filter, skip, comment;
};

// Whether a header names the columns a row needs: the missing one's name, or nothing.
// `needLocation`: the list's own file needs locations, an import numbers rows without them.
std::optional<std::string_view> MissingChirpColumn(const ChirpHeader& header, bool needLocation);

// Reads a record, whose fields it takes; a row without a Location column gets `location`.
ChirpRow ReadChirpRow(const ChirpHeader& header, CsvRecord& record, int location);

// The rows as CHIRP CSV with the Filter column, CR LF line ends.
std::string WriteChirpRows(const std::vector<Memory>& rows);

}  // namespace memories
