// The mouse player's turn: one left press on an empty cell is a move.

#include <cstddef>

#include "duo/duo.hpp"
#include "duo/layout.hpp"
#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"

namespace duo {

void duo_mouse_turn() {
    layout::disable_digit_keys();
    platform::enable_user_key(layout::ESC_KEY);
    duo_state().turn_record = MOUSE_TURN;
    if (layout::first_player_on_mouse()) {
        game::show_turn_arrow_left();
    } else {
        game::show_turn_arrow_right();
    }

    // Presses made before this turn (during the other player's move, an
    // announcement, the prompt or the give-up question) are no moves.
    platform::MouseRegisters& regs = platform::mouse_registers();
    regs.ax = platform::MOUSE_PRESSES;
    regs.bx = platform::LEFT_BUTTON;
    platform::mouse_call(regs);

    // Two presses or more between two polls are too quick to tell which was
    // meant: wait for a poll that saw exactly one.
    game::wait_for_single_left_press();
    duo_state().turn_record = KEYPAD_TURN;

    const int cell = game::cell_at(regs.cx, regs.dx);
    if (cell == 0 || game::series().board.cell[static_cast<std::size_t>(cell)] != game::EMPTY) {
        // Off the board, on a line or on a marked cell: the mouse player
        // is still to move.
        platform::continue_at(duo_mouse_turn);
    }

    // Accepted: as for a keypad move, Esc waits for the next turn or the
    // continue prompt.
    platform::disable_user_key(layout::ESC_KEY);
    duo_mouse_place(cell);
    duo_move_check(Mover::mouse);
}

void duo_mouse_place(int cell) {
    game::series().board.cell[static_cast<std::size_t>(cell)] = game::MARK_TWO;
    layout::hide_pointer();
    game::paste_mark(game::digit_of_cell(cell), game::MARK_TWO);
    layout::show_pointer();
}

}  // namespace duo
