#pragma once

// Comma-separated values as RFC 4180 has them, read as people write them: a UTF-8 byte order mark
// before the first field, CR LF or LF line ends, quoted fields holding commas, quotes ("") and
// line breaks, and a stray quote inside an unquoted field taken as it is.

#include <cstddef>
#include <functional>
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

// Reads the records one at a time, blank lines included (as one empty field), and hands each to
// `take`, which may move its fields away. A quoted field still open at the end of the bytes:
// the line it starts on (the records before it are handed on).
std::optional<std::size_t> ReadCsv(std::string_view bytes,
                                   const std::function<void(CsvRecord& record)>& take);

// A UTF-8 byte order mark at the start, if any, dropped.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// One field as written: quoted (with its quotes doubled) when it holds a comma, a quote, a CR or
// an LF, or starts with "#"; as it is otherwise.
std::string CsvField(std::string_view value);

// The fields joined by commas, each through CsvField, and ended by CR LF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace memories
