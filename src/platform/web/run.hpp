// The page's runner: one canvas for the life of the page, and both
// programs held in it.
#pragma once

#include <span>

#include "platform/runner.hpp"

namespace platform::web {

// Runs program first, then whichever program a hand-over names, each after
// fresh_process() has put every program-wide state back as a new process
// would find it.  When a program ends the page says so and offers to start
// the first program again; the runner never returns.
[[noreturn]] void run(const Program& first, std::span<const Program> held, void (*fresh_process)());

}  // namespace platform::web
