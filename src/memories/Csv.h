#pragma once

// Comma-separated values as RFC 4180 has them, read as people write them: a UTF-8 byte order mark
// before the first field, CR LF or LF line ends, quoted fields holding commas, quotes ("") and
// line breaks, and a stray quote inside an unquoted field taken as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memories {

struct CsvRecord {
    std::size_t line = 0;  // 1-based line the record starts on
    std::vector<std::string> fields;
    bool Blank() const { return fields.size() == 1 && fields.front().empty(); }
};

struct CsvDocument {
    std::vector<CsvRecord> records;  // blank lines included, as one empty field
    // A quoted field still open at the end of the bytes: the line it starts on. The records
    // before it are read.
    std::optional<std::size_t> unterminatedQuoteLine;
};

CsvDocument ReadCsv(std::string_view bytes);

// A UTF-8 byte order mark at the start, if any, dropped.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// One field as written: quoted (with its quotes doubled) when it holds a comma, a quote, a CR or
// an LF, or starts with "#"; as it is otherwise.
std::string CsvField(std::string_view value);

// The fields joined by commas, each through CsvField, and ended by CR LF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace memories
