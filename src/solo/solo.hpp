// One-player mode: the human (crosses, keypad or mouse) against the computer
// (rings).  The human opens every game; the computer only ever moves in
// answer to a human move.
#pragma once

#include <string>

namespace solo {

// ---- Steps (never return; reached by platform::continue_at) ----

// Builds the one-player screen for keypad play and binds the game keys.
void solo_keypad_setup();
// The human's turn on the keypad: kept marks drawn, arrow left, keys live.
void solo_keypad_wait();
// No to the give-up question: the kept board drawn again, same game on.
void solo_resume();
// The end of a game, won or drawn: the continue prompt, the cleared board
// and the set-up of the next game (mouse or keypad).
void solo_game_over();
// The computer's answer to a human move, and the tests around it.
void computer_turn();
// Builds the one-player screen for mouse play.
void solo_mouse_setup();
// The human's turn with the mouse: one left press on an empty cell.
void solo_mouse_loop();

// The handler of keypad digit d (user key 14 + d); the mouse loop runs it
// for the cell pressed.
void human_move(int digit);

// Mouse play has no keypad set-up: the menu binds Esc with this before
// solo_mouse_setup.
void bind_esc_key();
// The handler of Esc: the give-up question.  Yes ends the series at the
// restart point, No resumes the same game.  Never returns.
void give_up_solo();

// The computer's choice, in layers: a random empty cell, then a cell that
// blocks two crosses, then (level 3 only) one that completes two rings.
void random_cell();
void block_scan();
void win_scan();
void place_computer_mark();

struct SoloState {
    // Set while a one-player series is played with the mouse.
    bool solo_mouse_flag = false;
    // game::MOUSE_RECORD once a mouse press has placed a cross; never cleared.
    std::string control_marker;
    // Keypad digit of the cell the computer will mark.
    int target_digit = 0;
};
SoloState& solo_state();

}  // namespace solo
