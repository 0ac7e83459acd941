#include "game/board.hpp"

namespace game {

Series& series() {
    static Series s;
    return s;
}

// With column 0..2 from the left and row 0..2 from the top, the cell index
// is 3 x column + row + 1 and the keypad digit 7 - 3 x row + column.
int cell_of_digit(int d) {
    const int row = (9 - d) / 3;
    const int column = (d - 1) % 3;
    return 3 * column + row + 1;
}

int digit_of_cell(int c) {
    const int column = (c - 1) / 3;
    const int row = (c - 1) % 3;
    return 7 - 3 * row + column;
}

namespace {

bool line_holds(const Board& board, WinLine line, int mark) {
    for (const int c : WIN_LINE_CELLS[static_cast<std::size_t>(line)]) {
        if (board.cell[static_cast<std::size_t>(c)] != mark) return false;
    }
    return true;
}

std::optional<WinLine> first_line_of(const Board& board, int mark) {
    for (int l = 0; l < WIN_LINE_COUNT; ++l) {
        if (line_holds(board, static_cast<WinLine>(l), mark)) return static_cast<WinLine>(l);
    }
    return std::nullopt;
}

}  // namespace

std::optional<CompletedLine> find_completed_line(int first_mark) {
    const Board& board = series().board;
    // Every line of the first player's mark comes before any of the other's.
    if (const auto line = first_line_of(board, first_mark)) return CompletedLine{first_mark, *line};
    const int second_mark = first_mark == MARK_ONE ? MARK_TWO : MARK_ONE;
    if (const auto line = first_line_of(board, second_mark)) return CompletedLine{second_mark, *line};
    return std::nullopt;
}

bool board_is_full() {
    const Series& s = series();
    // One-player play counts its moves (a resumed game counts its kept
    // marks at set-up); two-player play looks at the cells.
    if (s.mode_marker) return s.move_count == 9;
    for (int c = 1; c <= 9; ++c) {
        if (s.board.cell[static_cast<std::size_t>(c)] == EMPTY) return false;
    }
    return true;
}

void clear_board() {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            series().board.cell[static_cast<std::size_t>(3 * column + row + 1)] = EMPTY;
        }
    }
}

}  // namespace game
