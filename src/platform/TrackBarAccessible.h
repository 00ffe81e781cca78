#pragma once

namespace platform {

// Makes assistive technology read a track bar as a slider whose value is the one the window
// shows: its position less the track bar's value origin. Called by every track bar; installs the
// factory once.
void InstallTrackBarAccessible();

}  // namespace platform
