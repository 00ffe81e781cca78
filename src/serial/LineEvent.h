#pragma once

namespace serial {

// What a watcher of the modem-status lines tells: the lines changed, or the device stopped
// answering (gone).
enum class LineEvent { Changed, Failed };

}  // namespace serial
