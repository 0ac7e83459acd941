// KRUXOLA: noughts and crosses on a 640 x 480 PC screen.
//
// Its settings are the two files of the current directory.

#include "platform/sdl/run.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) { return platform::sdl::run({"kruxola", shell::program_start}, argc, argv); }
