// The seam between the emulated PC and the machine we really run on.
//
// Everything above this header is the game and the little PC it was written
// for; a Host is what that PC needs from the outside world: time, a way to
// wait without burning the CPU, a screen to present the surface on, input,
// a speaker and a way to hand over to another program.  The SDL host drives
// a real window; the headless host in the tests runs on a virtual clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.hpp"

namespace platform {

// Milliseconds on the host's monotonic clock.
using Millis = std::int64_t;
constexpr Millis NO_DEADLINE = -1;

// What a host must do for each call, and what the programs may assume.
// Nothing is called from more than one thread, and nothing is called before
// set_host() or after set_host(nullptr) (platform/runner.hpp does both).
class Host {
public:
    virtual ~Host() = default;

    // Monotonic time in milliseconds; never goes back.
    virtual Millis now() = 0;
    // Local wall time of day in milliseconds since midnight (the games seed
    // their random numbers from it).
    virtual std::int64_t time_of_day_ms() = 0;

    // Takes every host input event that has arrived, without waiting.  Input
    // is handed to the platform as it is taken (key_arrival, mouse_moved,
    // mouse_button in input.hpp), so it is judged with the states of that
    // moment.  Never blocks.  A request to close the program throws
    // ProgramEnd{0}.
    virtual void pump() = 0;

    // Presents the surface if it changed, then blocks until host input
    // arrives or the deadline (on the now() clock) passes; NO_DEADLINE waits
    // for input only.  Takes the input like pump() before returning.  The
    // programs call it from every waiting loop, so a host that sleeps here
    // costs nothing while the game waits.
    virtual void wait(Millis deadline) = 0;

    // The mouse pointer is the host's own and is never drawn into the
    // surface.  Takes effect at once and returns at once.
    virtual void set_pointer_visible(bool visible) = 0;

    // Starts a square tone and returns at once; it stops by itself.
    virtual void start_tone(int frequency_hz, Millis duration) = 0;

    // Whether the program is taking typed text (a name) now.  A host whose
    // player may have no keyboard (a touch screen) brings up one of its own
    // while it is on; the others need do nothing.  Returns at once.
    virtual void set_text_entry(bool on) { (void)on; }

    // The end steps: closes the window, gives the display and the speaker
    // back.  Safe to call more than once.
    virtual void shutdown() = 0;

    // Replaces this process by the program at path (relative to the current
    // directory), after shutdown().  Returns only if that failed, with the
    // reason (platform/result.hpp).  A host that starts the other program
    // passes display_arguments() (options.hpp) of the mode in force along.
    virtual Error exec_program(const std::string& path) = 0;
};

// The host the platform talks to; installed by the runner.
Host& host();
void set_host(Host* h);

}  // namespace platform
