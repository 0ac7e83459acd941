// The keypad player's turn, and the check that follows every move of
// either player.

#include <optional>

#include "duo/duo.hpp"
#include "duo/layout.hpp"
#include "game/announce.hpp"
#include "game/board.hpp"
#include "game/game_over.hpp"
#include "game/game_screen.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"

namespace duo {

void duo_keypad_turn() {
    duo_state().turn_record = KEYPAD_TURN;
    if (layout::first_player_on_mouse()) {
        game::show_turn_arrow_right();
    } else {
        game::show_turn_arrow_left();
    }
    for (int n = layout::FIRST_DIGIT_KEY; n <= layout::ESC_KEY; ++n) platform::enable_user_key(n);
    // The mouse is not read in this turn: left presses made now are
    // discarded when the mouse player's turn begins.
    for (;;) {
        platform::poll_events();
        platform::idle_wait();
    }
}

void duo_key_move(int digit) {
    const int cell = game::cell_of_digit(digit);
    game::Board& board = game::series().board;
    if (board.cell[static_cast<std::size_t>(cell)] != game::EMPTY) return;

    // The move is accepted: no second digit may place a mark in this turn,
    // and Esc waits until the next turn or the continue prompt, so that
    // the give-up question never meets a move half processed.
    layout::disable_digit_keys();
    platform::disable_user_key(layout::ESC_KEY);

    board.cell[static_cast<std::size_t>(cell)] = game::MARK_ONE;
    layout::hide_pointer();
    game::paste_mark(digit, game::MARK_ONE);
    duo_move_check(Mover::keypad);
}

namespace {

// The game is over and its result shown: remember who opens the next game
// before the prompt waits, because the give-up question may be asked
// there, and its No must go on to that game.
[[noreturn]] void finish_game(const std::string& opener) {
    DuoState& state = duo_state();
    state.next_turn_record = opener;
    state.game_finished = true;
    platform::enable_user_key(layout::ESC_KEY);
    game::duo_game_over();
    platform::disable_user_key(layout::ESC_KEY);
    state.turn_record = opener;
    state.game_finished = false;
    platform::continue_at(duo_build);
}

}  // namespace

void duo_move_check(Mover mover) {
    const int first_mark = layout::first_players_mark();
    if (const std::optional<game::CompletedLine> line = game::find_completed_line(first_mark)) {
        game::announce_win_line(line->line);
        game::Series& s = game::series();
        if (line->mark == first_mark) {
            ++s.score_one;
        } else {
            ++s.score_two;
        }
        game::print_score_line();
        // The loser opens the next game.
        finish_game(mover == Mover::keypad ? MOUSE_TURN : KEYPAD_TURN);
    }
    if (game::board_is_full()) {
        // A drawn game: the first player opens the next one, whoever made
        // the last move.
        finish_game(layout::first_players_control());
    }
    if (mover == Mover::keypad) {
        layout::show_pointer();
        platform::continue_at(duo_mouse_turn);
    }
    platform::continue_at(duo_keypad_turn);
}

}  // namespace duo
