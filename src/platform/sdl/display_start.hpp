// Starting SDL's video: the hints that choose its drivers, the retries that
// outlast a display server resetting after a hand-over, and the reasons a
// start fails, said in the words of what was asked for.  Apart from the host
// because none of it is needed once the window is up.
#pragma once

#include <string>

namespace platform::sdl {

// Starts SDL's video on a display that somebody sees, and returns the name
// the environment gives that display (empty where none is named).  Throws
// StartFailure, with SDL stopped again, where there is none.
std::string start_video();

// Why no renderer could draw in the window, for a display of that many bits
// per pixel (0 where unknown) named display_name.
std::string why_no_drawing(const std::string& display_name, int bits);

// What SDL said went wrong, after what was being done.
std::string sdl_error(const char* what);

}  // namespace platform::sdl
