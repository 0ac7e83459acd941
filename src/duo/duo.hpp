// Two-player mode: one player on the numeric keypad, the other on the mouse.
//
// duo_build is the only entry of the mode: it rebuilds the whole two-player
// screen from the board and hands over to the turn the turn record names.
// Every placed mark goes through duo_move_check, which ends the game or hands
// the move to the other player.  All three Steps never return.
#pragma once

#include <string>

#include "game/pointer.hpp"

namespace duo {

// Turn record values: the control of the player whose move is awaited.
inline constexpr const char* KEYPAD_TURN = "tipke";
inline constexpr const char* MOUSE_TURN = game::MOUSE_RECORD;

// Draws the two-player screen, binds the game keys and continues with the
// turn the turn record names (the first player's, when it is empty).
void duo_build();
// Waits for a keypad digit on an empty cell (or Esc).
void duo_keypad_turn();
// Waits for one left press on an empty cell (or Esc).
void duo_mouse_turn();

// The handler of keypad digit d (user key 14 + d) during the keypad turn.
void duo_key_move(int digit);

enum class Mover { keypad, mouse };
// After every placed mark: a completed line, a full board, or the other
// player's turn.  Never returns.
void duo_move_check(Mover mover);

// Puts the mouse player's mark into cell c (cell index 1..9) and draws it.
void duo_mouse_place(int cell);

// Where the give-up question's No goes in two-player mode (a Step; never
// returns).  While a turn waits, the same player is to move again on a
// rebuilt screen: the turn record is kept when it names the mouse player
// and is "tipke" otherwise.  When the question was asked after a game had
// ended (at the continue prompt), No goes on exactly as the Space bar
// would have: the board is cleared and the player chosen to open the next
// game is to move.  Either way it ends in duo_build.
void duo_resume_after_no();

// The handler of Esc: the give-up question.  Yes ends the series at the
// restart point; No goes on at duo_resume_after_no.  Never returns.
void give_up_duo();

struct DuoState {
    std::string turn_record;
    // The control setting duo_build read from the settings file last.
    double control_setting = 0;
    // Set from the end of a game until the next game's screen is built:
    // the game's result has been scored and next_turn_record names the
    // player who opens the next game.
    bool game_finished = false;
    std::string next_turn_record;
};
DuoState& duo_state();

}  // namespace duo
