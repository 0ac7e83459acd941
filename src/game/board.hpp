// The logical board both modes play on: nine cells, two numberings of them,
// the eight lines in the one order in which they are always tested, and the
// counters of a series.  Nothing here draws.
#pragma once

#include <array>
#include <optional>

#include "platform/flow.hpp"

namespace game {

enum Mark : int { EMPTY = 0, MARK_ONE = -1, MARK_TWO = -2 };

// The order of this enumeration is the test order: when one move completes
// two lines, the one that comes first here is reported.
enum WinLine : int {
    TOP_ROW,
    MIDDLE_ROW,
    BOTTOM_ROW,
    LEFT_COLUMN,
    MIDDLE_COLUMN,
    RIGHT_COLUMN,
    FALLING_DIAGONAL,
    RISING_DIAGONAL,
};
constexpr int WIN_LINE_COUNT = 8;

// The cell indexes of each line, ascending, by WinLine.
constexpr std::array<std::array<int, 3>, WIN_LINE_COUNT> WIN_LINE_CELLS{{
    {1, 4, 7},  // TOP_ROW
    {2, 5, 8},  // MIDDLE_ROW
    {3, 6, 9},  // BOTTOM_ROW
    {1, 2, 3},  // LEFT_COLUMN
    {4, 5, 6},  // MIDDLE_COLUMN
    {7, 8, 9},  // RIGHT_COLUMN
    {1, 5, 9},  // FALLING_DIAGONAL
    {3, 5, 7},  // RISING_DIAGONAL
}};

struct CompletedLine {
    int mark;
    WinLine line;
};

// Cells by cell index 1..9: column by column from the left, top to bottom
// within a column.  cell[0] is unused.
struct Board {
    std::array<int, 10> cell{};
};

struct Series {
    Board board;
    int score_one = 0;  // the first player's won games (left side)
    int score_two = 0;  // the second player's or the computer's (right side)
    // One-player mode only: marks on the board in the current game.
    int move_count = 0;
    // Set while a one-player series is played; clear in two-player mode.
    bool mode_marker = false;
    // Where giving up a series goes: the program's restart point.  It lies
    // above both modes, which cannot name it, so the shell puts it here.
    platform::Step restart_point = nullptr;
};
Series& series();

// The two numberings of the cells.  With column 0..2 from the left and row
// 0..2 from the top, the cell index is 3 x column + row + 1 (column by
// column) and the keypad digit 7 - 3 x row + column (as the keypad's keys
// lie).
struct CellPlace {
    int column, row;
};
constexpr int cell_index(CellPlace p) { return 3 * p.column + p.row + 1; }
constexpr int keypad_digit(CellPlace p) { return 7 - 3 * p.row + p.column; }
constexpr CellPlace place_of_cell(int c) { return {(c - 1) / 3, (c - 1) % 3}; }
constexpr CellPlace place_of_digit(int d) { return {(d - 1) % 3, (9 - d) / 3}; }

// Keypad digit 1..9 to cell index 1..9 and back.
constexpr int cell_of_digit(int d) { return cell_index(place_of_digit(d)); }
constexpr int digit_of_cell(int c) { return keypad_digit(place_of_cell(c)); }

// All eight lines of first_mark in order, then all eight of the other mark.
std::optional<CompletedLine> find_completed_line(int first_mark);
// One-player mode (mode marker set): the move count has reached 9.
// Two-player mode: no cell is EMPTY.
bool board_is_full();
void clear_board();

}  // namespace game
