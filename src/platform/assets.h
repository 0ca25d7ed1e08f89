#pragma once
// The pictures and sounds compiled into the program, under ":/images/" and ":/sounds/".

namespace pellamy::platform {

// Registers the compiled-in resources; safe to call any number of times. Linking this
// (the sound player and the JPEG loader use it) also registers them before main(); a
// program that uses neither and opens ":/" paths calls it once at start-up.
void initAssets();

} // namespace pellamy::platform
