// What the window system around the game's window is like, asked once as
// the window opens.  Kept apart from the host because the X11 headers
// define names (KeyPress, Window, None) that clash with the platform's.
#pragma once

struct SDL_Window;

namespace platform::sdl {

struct Surroundings {
    // No window manager answers: asking SDL for full screen would make it
    // wait for a confirmation that never comes.
    bool no_window_manager = false;
    // The display server tidies up after a closed connection (X11,
    // Wayland): the window goes with the process, or with its exec.
    bool server_cleans_up = false;
};

Surroundings surroundings_of(SDL_Window* window);

}  // namespace platform::sdl
