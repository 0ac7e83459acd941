// What the window system around the game's window is like, asked once as
// the window opens.  Kept apart from the host because the X11 headers
// define names (KeyPress, Window, None) that clash with the platform's.
#pragma once

#include <string>

struct SDL_Window;

namespace platform::sdl {

struct Surroundings {
    // No window manager answers: asking SDL for full screen would make it
    // wait for a confirmation that never comes.
    bool no_window_manager = false;
    // The display server tidies up after a closed connection (X11,
    // Wayland): the window goes with the process, or with its exec.
    bool server_cleans_up = false;
    // Bits per pixel of the screen the window is on, where the window
    // system says (0 where not): SDL calls a display of 256 colours
    // "unknown", and has no renderer for it.
    int depth = 0;
};

Surroundings surroundings_of(SDL_Window* window);

// Why the X server a DISPLAY value names (":0", "unix:1.0") turned a
// connection down, as far as its socket tells: nothing listens there, or
// something does and refused the client (most often: this user is not
// allowed in).  Empty where it cannot tell (a display over the network, a
// system without X).
std::string x_server_problem(const std::string& display);

}  // namespace platform::sdl
