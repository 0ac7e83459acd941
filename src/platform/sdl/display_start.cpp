#include "platform/sdl/display_start.hpp"

#include <SDL.h>
#if defined(__linux__)
#include <glob.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os.hpp"
#include "platform/runner.hpp"
#include "platform/sdl/window_system.hpp"

namespace platform::sdl {

namespace {

// A display that refuses the first connection is tried this many times
// more, after 10, 20, 40, 80 and 160 ms: a third of a second in all.
constexpr int CONNECT_RETRIES = 5;
constexpr Uint32 FIRST_RETRY_MS = 10;
// SDL's renderers draw on displays of 15 bits per pixel and more.
constexpr int MIN_DISPLAY_BITS = 15;
// Set in the environment, each start says on standard error how many
// retries its display needed (for the hand-over tests, which count them).
constexpr const char* TRACE_DISPLAY_VARIABLE = "KRUXOLA_TRACE_DISPLAY";

// Which renderer presents fastest, as measured: with only a software
// OpenGL (Mesa's llvmpipe, which is what a machine without a graphics
// driver has) SDL's software renderer straight into the window's shared
// memory image presents a changed picture five times faster than OpenGL,
// and starts in a fraction of a millisecond instead of loading the GL
// library and its threads.  With a graphics device SDL's own choice (an
// accelerated renderer) scales the picture to a large display faster.
bool graphics_device_present() {
#if defined(__linux__)
    glob_t found{};
    const bool any = ::glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    ::globfree(&found);
    return any;
#else
    return true;
#endif
}

#if !defined(_WIN32)
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
#endif

// The drivers of this system that show a window to somebody, in the order
// tried; a Windows build has its "windows" driver alone.  A named display
// is the only one tried, the console (KMSDRM) only where none is named: a
// display server that turns the game away for a moment must not send it to
// the console, where, as root on a kiosk, it could take the screen from
// under the display server or run unseen.
const char* video_drivers() {
#if defined(_WIN32)
    return "windows";
#else
    const bool x11 = !environment("DISPLAY").empty();
    const bool wayland = !environment("WAYLAND_DISPLAY").empty();
    if (x11 && wayland) return "x11,wayland";
    if (x11) return "x11";
    if (wayland) return "wayland";
    return "KMSDRM";
#endif
}

// The display server the game will try to reach, by the name the
// environment gives it; empty when none is named (a bare console, or
// Windows, whose desktop is always there).
std::string named_display() {
#if defined(_WIN32)
    return {};
#else
    std::string display = environment("DISPLAY");
    if (display.empty()) display = environment("WAYLAND_DISPLAY");
    return display;
#endif
}

// Why SDL found no display, in the words of what was asked for.
std::string why_no_display(int tries, long long tried_for_ms) {
    const std::string sdl_said = SDL_GetError();
#if defined(_WIN32)
    (void)tries;
    (void)tried_for_ms;
    return sdl_said;
#else
    const char* x11 = std::getenv("DISPLAY");
    const std::string wayland = environment("WAYLAND_DISPLAY");
    const std::string attempts = " (" + std::to_string(tries) + (tries == 1 ? " try in " : " tries in ") +
                                 std::to_string(tried_for_ms) + " ms; " + sdl_said + ")";
    if (x11 != nullptr && *x11 != '\0') {
        std::string reason = std::string("the X display \"") + x11 + "\" cannot be reached";
        const std::string problem = x_server_problem(x11);
        if (!problem.empty()) reason += ": " + problem;
        return reason + attempts;
    }
    if (!wayland.empty()) return "the Wayland display \"" + wayland + "\" cannot be reached" + attempts;
    return std::string(x11 == nullptr ? "DISPLAY is not set" : "DISPLAY is empty") + " (" + sdl_said + ")";
#endif
}

// SDL's drivers that draw where nobody sees: the game would run unseen
// until it is killed.
bool shows_nothing(const char* driver) {
    for (const char* unseen : {"dummy", "evdev", "offscreen"}) {
        if (std::strcmp(driver, unseen) == 0) return true;
    }
    return false;
}

// SDL's hints at default priority: SDL_VIDEODRIVER, SDL_RENDER_DRIVER,
// SDL_FRAMEBUFFER_ACCELERATION and the others in the environment still
// take precedence.
void set_video_hints() {
    // Only drivers that show a window to somebody: without a display SDL
    // would fall back to drawing off screen, and the game would run unseen.
    // Wayland only when there is a compositor to talk to, so that a missing
    // display gives our one line and no complaints of the Wayland library.
    // (SDL_VIDEODRIVER in the environment still takes precedence.)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, video_drivers(), SDL_HINT_DEFAULT);
    if (!graphics_device_present()) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "nearest", SDL_HINT_DEFAULT);
#if defined(_WIN32)
    // The programs' manifest declares them per-monitor DPI aware (v2), so
    // that a scaled display does not blur the picture; SDL is told the same.
    SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2", SDL_HINT_DEFAULT);
#endif
}

struct Connection {
    bool made = false;
    int retries = 0;
    long long tried_for_ms = 0;
};

// Video (with its events) only: the joystick, game controller and sensor
// subsystems would make every event wait poll, and sound is started for a
// tone and stopped after it.
//
// A display server whose last client has just gone (the program before
// this one, whose exec closed its connection) may be resetting, and
// refuses connections for a moment: a bare X server does so after every
// hand-over where the game was its only client.  A few more tries, further
// apart each time, outlast the reset; a display that is not there at all
// (none named) is not worth waiting for.
Connection connect(const std::string& display_name) {
    // A connection the server closes in the middle of its reset would
    // otherwise end the program at its next write (SIGPIPE), retries and
    // all, with not a word.
    os::ignore_broken_connections();
    const auto first_try = std::chrono::steady_clock::now();
    Connection connection;
    int started = SDL_Init(SDL_INIT_VIDEO);
    for (Uint32 pause = FIRST_RETRY_MS; started != 0 && !display_name.empty() && connection.retries < CONNECT_RETRIES;
         pause *= 2) {
        SDL_Delay(pause);
        ++connection.retries;
        started = SDL_Init(SDL_INIT_VIDEO);
    }
    connection.made = started == 0;
    connection.tried_for_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first_try).count();
    return connection;
}

void trace(const std::string& display_name, const Connection& connection) {
    std::fprintf(stderr, "display %s: %s after %d retries\n", display_name.empty() ? "(none)" : display_name.c_str(),
                 connection.made ? "connected" : "refused", connection.retries);
}

}  // namespace

std::string start_video() {
    set_video_hints();
    const std::string display_name = named_display();
    const Connection connection = connect(display_name);
    if (std::getenv(TRACE_DISPLAY_VARIABLE) != nullptr) trace(display_name, connection);
    if (!connection.made) {
        throw StartFailure{"no display to show the game on: " +
                           why_no_display(connection.retries + 1, connection.tried_for_ms)};
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && shows_nothing(driver)) {
        SDL_Quit();
        throw StartFailure{std::string("SDL_VIDEODRIVER=") + driver +
                           " shows no window: the game needs a display to show its picture on"};
    }
    return display_name;
}

std::string why_no_drawing(const std::string& display_name, int bits) {
    // A display of 256 colours or fewer has no renderer at all.
    if (bits <= 0 || bits >= MIN_DISPLAY_BITS) return sdl_error("cannot draw in the window");
    return "cannot draw in the window: the display" + (display_name.empty() ? "" : " \"" + display_name + "\"") +
           " has " + std::to_string(bits) + " bits per pixel, and the game needs " + std::to_string(MIN_DISPLAY_BITS) +
           " or more (" + SDL_GetError() + ")";
}

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace platform::sdl
