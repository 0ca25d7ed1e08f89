#pragma once
// The pictures and sounds compiled into the program, under ":/images/" and ":/sounds/".

namespace pellamy::platform {

// Registers the compiled-in resources; safe to call any number of times. The sound
// player and the JPEG loader call it themselves; code that opens ":/" paths directly
// calls it once at start-up.
void initAssets();

} // namespace pellamy::platform
