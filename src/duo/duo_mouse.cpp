// The mouse player's turn: one left press on an empty cell is a move.

#include <array>
#include <cstddef>
#include <cstdint>

#include "duo/duo.hpp"
#include "duo/layout.hpp"
#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"

namespace duo {

namespace {

// The open area of each cell: the grid lines and the board outline belong
// to no cell.  Tested top row first, left to right.
struct CellArea {
    int cell;
    int x_low, x_high, y_low, y_high;
};

constexpr std::array<CellArea, 9> CELL_AREAS = {{
    {1, 130, 250, 70, 190},
    {4, 250, 370, 70, 190},
    {7, 370, 490, 70, 190},
    {2, 130, 250, 190, 310},
    {5, 250, 370, 190, 310},
    {8, 370, 490, 190, 310},
    {3, 130, 250, 310, 430},
    {6, 250, 370, 310, 430},
    {9, 370, 490, 310, 430},
}};

// The cell whose open area holds (x, y), or 0 on a line or off the board.
int cell_at(int x, int y) {
    for (const CellArea& a : CELL_AREAS) {
        if (x > a.x_low && x < a.x_high && y > a.y_low && y < a.y_high) return a.cell;
    }
    return 0;
}

}  // namespace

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

    const int cell = cell_at(regs.cx, regs.dx);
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
