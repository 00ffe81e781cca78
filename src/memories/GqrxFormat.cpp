/*
 * Reads gqrx bookmark text into Memory rows with a report, recognises such text by its first
 * telling line, and writes rows in the same layout. The bytes are cut into trimmed lines, and each
 * line into trimmed fields at semicolons, as views into the caller's bytes. Reading follows the
 * header seen last to tell tags from bookmarks; tags are passed over, and a bookmark that cannot
 * be used is reported with its line number while the rest go on. The headers written start with
 * the words the reader looks for.
 */
#include "memories/GqrxFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/Conversions.h"
#include "memories/Csv.h"
#include "memories/ModeMapping.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

namespace memories {
namespace {

constexpr std::string_view kTagHeader = "# Tag name";
constexpr std::string_view kBookmarkHeader = "# Frequency";
constexpr std::string_view kUntagged = "Untagged";

// A line or a field without the blanks around it; a CR left by a CR LF line end is one.
std::string_view Trimmed(std::string_view text) {
    return core::Trimmed(text, " \t\r");
}

// The lines of the bytes, CR LF or LF, numbered from 1.
std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        // Blank lines are kept, so that index plus 1 is the line number in the file. A final line
        // end adds no empty line.
        lines.push_back(Trimmed(bytes.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// Gives at least one field, so fields[0] exists for each line; "a;" gives "a" and an empty field.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t end = line.find(';');
        fields.push_back(Trimmed(line.substr(0, end)));
        if (end == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(end + 1);
    }
}

// Wide enough for numbers past 2147483647, so that ReadGqrx can refuse these by range and not as
// malformed.
std::optional<long long> WholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A tag's colour: "#" and six hexadecimal digits.
bool IsColour(std::string_view text) {
    return text.size() == 7 && text.front() == '#' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// The shapes of gqrx's lines: a tag ("Marine ; #00ff00") and a bookmark ("156800000 ; Ch 16 ;
// Narrow FM ; 12500 ; Marine", the bandwidth and tags may be missing).
bool IsTag(const std::vector<std::string_view>& fields) {
    return fields.size() == 2 && IsColour(fields[1]);
}
bool IsBookmark(const std::vector<std::string_view>& fields) {
    return fields.size() >= 3 && WholeNumber(fields[0]).has_value();
}

// Text longer than the width is kept whole, never cut; with right set, the blanks go in front.
std::string Padded(std::string_view text, std::size_t width, bool right) {
    const std::string pad(text.size() < width ? width - text.size() : 0, ' ');
    return right ? pad + std::string(text) : std::string(text) + pad;
}

}  // namespace

bool LooksLikeGqrx(std::string_view bytes) {
    for (const std::string_view line : Lines(WithoutByteOrderMark(bytes))) {
        if (line.empty()) {
            continue;
        }
        if (line.starts_with('#')) {
            if (line.starts_with(kTagHeader) || line.starts_with(kBookmarkHeader)) {
                return true;
            }
            continue;  // a comment, such as a version line
        }
        // The first line that is neither blank nor a comment decides alone; nothing after it is
        // looked at.
        const std::vector<std::string_view> fields = Fields(line);
        return IsTag(fields) || IsBookmark(fields);
    }
    return false;
}

ImportResult ReadGqrx(std::string_view bytes) {
    ImportResult result;
    result.report.format = FileFormat::Gqrx;
    const std::vector<std::string_view> lines = Lines(WithoutByteOrderMark(bytes));
    // Which header came last, if any: a file may have either, both or none.
    enum class Section { None, Tags, Bookmarks } section = Section::None;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t number = i + 1;
        if (line.empty()) {
            continue;
        }
        if (line.starts_with('#')) {
            if (line.starts_with(kTagHeader)) {
                section = Section::Tags;
            } else if (line.starts_with(kBookmarkHeader)) {
                section = Section::Bookmarks;
            }
            continue;  // a header or a comment
        }
        const std::vector<std::string_view> fields = Fields(line);
        // After the tag header a short line is a tag whatever its colour field; before any header
        // it needs a proper colour. Thus "Marine ; blue" is passed over under the tag header, but
        // with no header it counts as read and is refused for its frequency. Three or more fields
        // make a bookmark in each section.
        if (section != Section::Bookmarks && fields.size() <= 2 &&
            (section == Section::Tags || IsTag(fields))) {
            continue;  // a tag and its colour
        }
        ++result.report.read;
        // Just notes the reason; the loop must still move on itself, so that read stays the sum of
        // imported and skipped.
        const auto skip = [&](std::string reason) {
            result.report.skipped.push_back({number, "skipped: " + std::move(reason)});
        };
        const auto hz = WholeNumber(fields[0]);
        if (!hz) {
            skip("frequency '" + std::string(fields[0]) + "' is not a whole number of Hz");
            continue;
        }
        // This range has to hold before the cast to 32 bits below.
        if (*hz < 0 || *hz > receiver::kMaxHz) {
            skip("frequency " + std::string(fields[0]) +
                 " Hz is not one the receiver can take: 0 to 2147483647 Hz");
            continue;
        }
        const std::string_view modulation = fields.size() > 2 ? fields[2] : std::string_view();
        const ModeReading mode = ReadModeName(ModeSource::Gqrx, modulation);
        if (!mode.mode) {
            skip(modulation.empty() ? std::string("no modulation") : mode.refusal);
            continue;
        }
        Memory memory;
        memory.hz = static_cast<std::int32_t>(*hz);
        memory.mode = *mode.mode;
        memory.name = fields.size() > 1 ? std::string(fields[1]) : std::string();
        const auto bandwidth = fields.size() > 3 ? WholeNumber(fields[3]) : std::nullopt;
        // A missing, unreadable, zero or negative bandwidth falls back to the mode's normal
        // filter.
        memory.filter =
            bandwidth && *bandwidth > 0 ? FilterHolding(*bandwidth) : NormalFilter(memory.mode);
        if (mode.nearer) {
            result.report.mapped.push_back(
                {number, "mapped " + std::string(modulation) + " to " +
                             std::string(receiver::ModeText(memory.mode).value_or(""))});
        }
        result.rows.push_back(std::move(memory));
        // Kept in step with rows: lines[k] is where rows[k] came from.
        result.lines.push_back(number);
    }
    result.report.imported = result.rows.size();
    return result;
}

std::string WriteGqrx(const std::vector<Memory>& rows) {
    std::string text = "# Tag name          ;  color\n";
    text += Padded(kUntagged, 20, false) + "; #c0c0c0\n\n";
    text += "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n";
    for (const Memory& row : rows) {
        std::string name = row.name;
        std::ranges::replace(name, ';', ',');  // the field separator cannot be in a name
        // A line break would end the bookmark early and leave its rest as a line of its own.
        std::ranges::replace(name, '\n', ' ');
        std::ranges::replace(name, '\r', ' ');
        // The padding is for people; the reader trims it off. Location, skip and comment are not
        // written.
        text += Padded(std::to_string(row.hz), 12, true) + "; " + Padded(name, 25, false) + "; " +
                Padded(ModeName(ModeSource::Gqrx, row.mode), 20, false) + "; " +
                Padded(std::to_string(FilterHz(row.filter)), 10, true) + "; " +
                std::string(kUntagged) + "\n";
    }
    return text;
}

}  // namespace memories
