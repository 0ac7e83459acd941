// The one-player game keys: user keys 15..23 for keypad digits 1..9 and
// user key 24 for Esc.
#pragma once

namespace solo {

constexpr int FIRST_DIGIT_KEY = 15;  // keypad digit d is user key 14 + d
constexpr int LAST_DIGIT_KEY = 23;
constexpr int ESC_KEY = 24;

// Turns every game key, Esc included, off.
void disable_game_keys();

// Cells of the board that hold a mark.
int marks_on_board();

}  // namespace solo
