// The Sim puts the whole program back to its start state before each test.
#include "shell/shell.hpp"

namespace sim {

void reset_game_state();

void reset_game_state() { shell::reset_program_state(); }

}  // namespace sim
