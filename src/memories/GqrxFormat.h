#pragma once

// gqrx's bookmarks.csv: an optional tag section (a "# Tag name ; color" header, then lines
// "Name; #RRGGBB"), a blank line, then a "# Frequency ; Name ; Modulation ; Bandwidth ; Tags"
// header and its rows. Fields are separated by ";" and padded with blanks; the frequency and the
// bandwidth are in Hz. Files people publish may leave out either header, or both, and carry
// comment lines ("# version ..."): the lines are told by their shape.

#include <string>
#include <string_view>
#include <vector>

#include "memories/Memory.h"

namespace memories {

// Whether the bytes (without a byte order mark) begin as a bookmarks file: one of its two headers
// comes before the first line that is neither blank nor a comment, or that line is a tag or a
// bookmark.
bool LooksLikeGqrx(std::string_view bytes);

// The rows in file order, without locations of their own, and the report.
ImportResult ReadGqrx(std::string_view bytes);

// Both sections, every row tagged "Untagged".
std::string WriteGqrx(const std::vector<Memory>& rows);

}  // namespace memories
