// The one-player game keys: user keys 15..23 for keypad digits 1..9 and
// user key 24 for Esc, as in both modes.
#pragma once

#include "game/keys.hpp"

namespace solo {

using game::ESC_KEY;
using game::FIRST_DIGIT_KEY;
using game::LAST_DIGIT_KEY;

// Turns every game key, Esc included, off.
void disable_game_keys();

// Cells of the board that hold a mark.
int marks_on_board();

}  // namespace solo
