#include "memories/Csv.h"

#include <algorithm>

namespace memories {

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kBom)) {
        bytes.remove_prefix(kBom.size());
    }
    return bytes;
}

std::optional<std::size_t> ReadCsv(std::string_view bytes,
                                   const std::function<void(CsvRecord& record)>& take) {
    bytes = WithoutByteOrderMark(bytes);
    if (bytes.empty()) {
        return std::nullopt;
    }
    std::size_t line = 1;
    CsvRecord record{line, {}};
    std::string field;
    std::size_t i = 0;
    // The next record gets room for as many fields as the last had (`take` may keep the
    // vector), so that its fields are not moved again as it grows.
    const auto endRecord = [&] {
        record.fields.push_back(std::move(field));
        field.clear();
        const std::size_t width = record.fields.size();
        take(record);
        record.line = line;
        record.fields.clear();
        record.fields.reserve(width);
    };
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '"' && field.empty()) {
            // A quoted field: up to the quote that is not doubled.
            const std::size_t openedOn = line;
            ++i;
            bool closed = false;
            while (i < bytes.size()) {
                const char q = bytes[i];
                if (q == '"') {
                    if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // The run up to the next quote at once.
                const std::size_t end = std::min(bytes.find('"', i), bytes.size());
                const std::string_view run = bytes.substr(i, end - i);
                line += static_cast<std::size_t>(std::ranges::count(run, '\n'));
                field += run;
                i = end;
            }
            if (!closed) {
                return openedOn;
            }
            continue;
        }
        if (c == ',') {
            record.fields.push_back(std::move(field));
            field.clear();
            ++i;
            continue;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '\n') {
            ++line;
            ++i;
            endRecord();
            continue;
        }
        // The run of plain bytes up to the next comma or line end at once (a CR that does not
        // start a CR LF is a plain byte).
        std::size_t end = i + 1;
        while (end < bytes.size() && bytes[end] != ',' && bytes[end] != '\r' &&
               bytes[end] != '\n') {
            ++end;
        }
        field += bytes.substr(i, end - i);
        i = end;
    }
    // The last record, unless the bytes ended with its line end.
    if (!field.empty() || !record.fields.empty()) {
        endRecord();
    }
    return std::nullopt;
}

std::string CsvField(std::string_view value) {
    // A line that starts with "#" reads as a comment to many readers (and as gqrx's header here).
    const bool plain = !value.starts_with('#') && std::ranges::none_of(value, [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (plain) {
        return std::string(value);
    }
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += CsvField(fields[i]);
    }
    line += "\r\n";
    return line;
}

}  // namespace memories
