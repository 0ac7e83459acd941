// What a host runs, and the one runner every host runs it with.
//
// The game and the control-setup program are two programs that hand over
// to each other by name.  Each is nothing but a name and a first step.  A
// host's own entry does what only it can (the desktop reads the command
// line: platform/options.hpp; the page picks its settings folder), then
// hands the program to run() below with a factory for its hosts.  run() is
// the same for every host, the headless test host included, so the tests
// exercise the code the programs run:
//
//   1. make a host (a failure to start is one line on standard error and
//      status 1, before anything is drawn) and install it with set_host();
//   2. run_steps(program.first): the trampoline, which leaves only by a
//      ProgramEnd or a HandOverFailure;
//   3. a HandOverFailure (services.hpp) means the display was given back for
//      an exec that then failed: the host is given back too, one opened
//      again (the factory may hand the same one back, its window still
//      there) and installed, and failure_report(failure.program, failure.lines)
//      ends the program (when no host can be made, the lines go to standard
//      error and the status is 1);
//   4. host shutdown(), set_host(nullptr), the host given back, and
//      ProgramEnd's status is the exit status.
//
// A host with an exec (the desktop) hands over by replacing the process; a
// host without one (a web page) holds both programs and runs the other one
// next, after putting every program-wide state back as a new process would
// find it.  What each Host call must do is in platform/host.hpp.
#pragma once

#include <string>

#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/programs.hpp"

namespace platform {

// One of the programs (programs.hpp: its name and what it does), and its
// first step, which sets the graphics mode and continues at the program's
// own start.
struct Program : ProgramFacts {
    Step first;
};

// A host could not be started (no display, no renderer): the reason, in one
// line.
struct StartFailure {
    std::string reason;
};

// Makes the hosts one program runs on, one at a time.
class HostFactory {
public:
    virtual ~HostFactory() = default;
    // A host ready to draw; throws StartFailure when none can be made.  A
    // host made after another one was given back starts in the display
    // mode that one was in when it was given back.
    virtual Host& open() = 0;
    // Gives back the host open() made, after its shutdown().
    virtual void close() = 0;
};

// Runs the program on hosts from the factory to its end and returns its exit
// status.
int run(const Program& program, HostFactory& hosts);

}  // namespace platform
