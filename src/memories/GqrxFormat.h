#pragma once

// gqrx's bookmarks.csv: an optional tag section (a "# Tag name ; color" header, then lines
// "Name; #RRGGBB"), a blank line, then a "# Frequency ; Name ; Modulation ; Bandwidth ; Tags"
// header and its rows. Fields are separated by ";" and padded with blanks; the frequency and the
// bandwidth are in Hz.

#include <string>
#include <string_view>
#include <vector>

#include "memories/Memory.h"

namespace memories {

// Whether the bytes (without a byte order mark) begin as a bookmarks file: the first line that
// is not blank is one of its two headers.
bool LooksLikeGqrx(std::string_view bytes);

// The rows numbered from location 0 in file order, and the report.
ImportResult ReadGqrx(std::string_view bytes);

// Both sections, every row tagged "Untagged".
std::string WriteGqrx(const std::vector<Memory>& rows);

}  // namespace memories
