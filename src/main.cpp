// KRUXOLA: noughts and crosses on a 640 x 480 PC screen.
//
// Its settings are the two files of the current directory, or of the
// player's own play folder with --play-folder (platform/options.hpp).

#include "platform/programs.hpp"
#include "platform/sdl/run.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) { return platform::sdl::run({platform::GAME, shell::program_start}, argc, argv); }
