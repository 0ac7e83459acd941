// The desktop runner: one SDL window for the life of the process.
#pragma once

#include "platform/runner.hpp"

namespace platform::sdl {

// Runs the program in an SDL window and returns its exit status.
int run(const Program& program, int argc, char** argv);

}  // namespace platform::sdl
