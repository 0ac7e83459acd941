// The KRUXOLA control-setup program: sets how the game is controlled, how
// strongly the computer plays and the players' names, then starts the game
// again.  It writes the two settings files the game reads.

#include "controls/controls.hpp"
#include "platform/programs.hpp"
#include "platform/sdl/run.hpp"

int main(int argc, char** argv) {
    return platform::sdl::run({platform::CONTROL_SETUP, controls::program_start}, argc, argv);
}
