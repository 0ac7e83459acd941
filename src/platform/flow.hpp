// The hand-off between the game's steps.
//
// The game is a chain of screens that never return to the step that started
// them, and key handlers may abandon the work they interrupted.  Calling the
// next step directly would pile up frames for ever, so a hand-off throws a
// HandOff that unwinds everything down to the trampoline, which then runs
// the next step.  Nothing but the trampoline catches a HandOff, and no
// destructor in between may stop the unwinding.
#pragma once

namespace platform {

using Step = void (*)();

// Thrown by continue_at; carries no error, only where to go next.
struct HandOff {
    Step next;
};

// Thrown to end the program with an exit status; caught only at the very
// top (main, or the test host's game thread).
struct ProgramEnd {
    int status;
};

// Abandons everything down to the trampoline, which then runs next.
[[noreturn]] void continue_at(Step next);

// The trampoline: runs first, and every step handed off to after it.  Leaves
// only by an exception that is not a HandOff (ProgramEnd above all).
[[noreturn]] void run_steps(Step first);

}  // namespace platform
