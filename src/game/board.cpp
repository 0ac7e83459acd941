#include "game/board.hpp"

namespace game {

Series& series() {
    static Series s;
    return s;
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
            series().board.cell[static_cast<std::size_t>(cell_index({column, row}))] = EMPTY;
        }
    }
}

}  // namespace game
