// The KRUXOLA control-setup program: sets how the game is controlled, how
// strongly the computer plays and the players' names, then starts the game
// again.  It writes the two settings files of the current directory.

#include "controls/controls.hpp"
#include "platform/sdl/run.hpp"

int main(int argc, char** argv) {
    return platform::sdl::run({"controls.exe", controls::program_start,
                               "The control-setup program of KRUXOLA: controls, computer level and names."},
                              argc, argv);
}
