#pragma once

#include <string>

namespace serial {

// The folder on the way to `path` that the user may not pass through (search), following links
// as an open does: the folder to name when an open is refused although the device itself might
// allow it. Empty when every folder lets the user through (then the device itself refuses) or
// the way ends before it (a part missing, too many links).
std::string RefusingFolder(const std::string& path);

}  // namespace serial
