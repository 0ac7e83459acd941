// The end of a game, won or drawn: the continue prompt and the wait for the
// player to go on.
#pragma once

namespace game {

// "PRESS SPACE BAR TO CONTINUE . . ." under the board, in the current colour.
void print_continue_prompt();
// Waits for the Space bar, or for the right or middle mouse button held
// down; keys already waiting from the last move are dropped first.
void wait_for_continue();
// Two-player mode: keypad digits off, prompt, wait, cleared board; returns.
void duo_game_over();

}  // namespace game
