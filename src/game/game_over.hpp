// The end of a game, won or drawn: the continue prompt and the step into the
// next game of the series.
#pragma once

namespace game {

// Waits for the Space bar, or for the right or middle mouse button held
// down; keys already waiting from the last move are dropped first.
void wait_for_continue();
// One-player mode: prompt, wait, cleared board, then the set-up of the next
// game (mouse or keypad).  A step; never returns.
void solo_game_over();
// Two-player mode: keypad digits off, prompt, wait, cleared board; returns.
void duo_game_over();

}  // namespace game
