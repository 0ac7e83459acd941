// What a host runs: one of the programs this build holds.
//
// The game and the control-setup program are two programs that hand over
// to each other by name.  Each is nothing but a name and a first step; a
// host brings them to life with a runner of its own, in one shape:
//
//   int run(const Program& program, ...)   // host-specific extras: argv, ...
//     0. read the command line (platform/options.hpp): --help, --version and
//        a wrong option end here, before the display is touched; then enter
//        the play folder when asked to;
//     1. make the host (a failure to start is one line on standard error
//        and status 1, before anything is drawn);
//     2. install it with set_host();
//     3. run_steps(program.first): the trampoline, which leaves only by a
//        ProgramEnd;
//     4. host shutdown(), set_host(nullptr), and ProgramEnd's status is the
//        exit status.
//     A HandOverFailure (services.hpp) instead of ProgramEnd: the display was
//     given back for an exec that then failed; make the host anew, install
//     it, and let failure_report(failure.program, failure.lines) end the
//     program (when no host can be made, the lines go to standard error and
//     the status is 1).
//
// A host with an exec (the desktop) hands over by replacing the process; a
// host without one (a web page) holds both programs and switches to the
// other one's first step after putting every program-wide state back, as a
// new process would find it.
//
// What a host must do for each Host call, and what the programs may assume:
//   now()              monotonic milliseconds; never goes back.
//   time_of_day_ms()   local wall time since midnight (the games seed their
//                      random numbers from it).
//   pump()             takes every arrived input at once, handing it to the
//                      platform (key_arrival, mouse_moved, mouse_button) with
//                      the states of that moment; never blocks; a request to
//                      close throws ProgramEnd{0}.
//   wait(deadline)     presents the surface if it changed, then sleeps until
//                      input or the deadline, then takes input as pump() does.
//                      The programs call it from every waiting loop, so a host
//                      that sleeps here costs nothing while the game waits.
//   set_pointer_visible, start_tone: take effect at once and return at once.
//   shutdown()         idempotent; the display and the speaker are given back.
//   exec_program(path) after shutdown(); returns only on failure, with the Error.
// Nothing is called from more than one thread, and nothing is called before
// set_host() or after set_host(nullptr).
#pragma once

#include <string_view>

#include "platform/flow.hpp"

namespace platform {

struct Program {
    // The name the other program hands over to: "kruxola" or "controls.exe".
    std::string_view name;
    // Sets the graphics mode and continues at the program's own start.
    Step first;
    // What the program does, in one line, for --help.
    std::string_view about;
};

}  // namespace platform
