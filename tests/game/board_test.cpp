/*
 * Checks the rules of the board without drawing anything: the numbering of cells, the search for a
 * completed line, the test for a full board and the clearing. Most tests walk a table of cases and
 * put each position on the board from a picture of three groups, top row first, with X for the
 * first mark, O for the second and a dot for an empty cell. Mode and counters live in one shared
 * series object, which the fixture resets around each test.
 */
#include "game/board.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/game_test_support.hpp"

namespace {

using game::CompletedLine;
using game::MARK_ONE;
using game::MARK_TWO;
using game::WinLine;
using game_test::board_picture;
using game_test::set_board;

// Resets the series on both sides of a test, so that a mode, score or move count set in one
// neither reaches the next nor leaks into other suites in the same process.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { game::series() = game::Series{}; }
    void TearDown() override { game::series() = game::Series{}; }
};

// Cells are numbered down the columns while digits run along the rows from the bottom. Digit 7,
// top left, is cell 1, digit 1 below it is cell 3, and digit 9 is cell 7. Entry 0 only fills the
// array, and both directions are checked so that they stay inverse to each other.
TEST_F(BoardTest, KeypadDigitsAndCellIndexesNameTheSamePositions) {
    // digit -> cell index, as the keypad lies over the board
    const int cell_of[10] = {0, 3, 6, 9, 2, 5, 8, 1, 4, 7};
    for (int d = 1; d <= 9; ++d) {
        EXPECT_EQ(game::cell_of_digit(d), cell_of[d]) << "digit " << d;
        EXPECT_EQ(game::digit_of_cell(cell_of[d]), d) << "cell " << cell_of[d];
    }
}

// first_mark is the mark the first player uses; its lines are reported ahead of the other mark's.
struct LineCase {
    const char* name;
    const char* board;
    int first_mark;
    std::optional<CompletedLine> expected;
};

// Gives mark and line as text, so that a failed comparison prints readable values instead of the
// bytes of an optional.
std::string describe(const std::optional<CompletedLine>& l) {
    if (!l) return "none";
    return std::to_string(l->mark) + "/" + std::to_string(static_cast<int>(l->line));
}

// Within one mark, rows come before columns, columns before diagonals, and the falling diagonal
// before the rising one. The mark outranks that order: on OOO ... XXX the answer is the bottom row
// when the first player has crosses, but the top row when he has rings.
TEST_F(BoardTest, CompletedLinesAreFoundInTheirFixedOrder) {
    const LineCase cases[] = {
        {"empty board", "... ... ...", MARK_ONE, std::nullopt},
        {"full board without a line", "XOX XOO OXX", MARK_ONE, std::nullopt},
        {"two in a row is not a line", "XX. OO. ...", MARK_ONE, std::nullopt},
        {"top row", "XXX OO. ...", MARK_ONE, CompletedLine{MARK_ONE, game::TOP_ROW}},
        {"middle row", "OO. XXX ...", MARK_ONE, CompletedLine{MARK_ONE, game::MIDDLE_ROW}},
        {"bottom row", "OO. ... XXX", MARK_ONE, CompletedLine{MARK_ONE, game::BOTTOM_ROW}},
        {"left column", "XO. XO. X..", MARK_ONE, CompletedLine{MARK_ONE, game::LEFT_COLUMN}},
        {"middle column", "OX. OX. .X.", MARK_ONE, CompletedLine{MARK_ONE, game::MIDDLE_COLUMN}},
        {"right column", "O.X O.X ..X", MARK_ONE, CompletedLine{MARK_ONE, game::RIGHT_COLUMN}},
        {"falling diagonal", "XO. OX. ..X", MARK_ONE, CompletedLine{MARK_ONE, game::FALLING_DIAGONAL}},
        {"rising diagonal", "O.X OX. X..", MARK_ONE, CompletedLine{MARK_ONE, game::RISING_DIAGONAL}},
        {"row before column", "XXX X.. X..", MARK_ONE, CompletedLine{MARK_ONE, game::TOP_ROW}},
        {"column before diagonal", "X.. XX. X.X", MARK_ONE, CompletedLine{MARK_ONE, game::LEFT_COLUMN}},
        {"middle column before rising diagonal", ".XX .X. XX.", MARK_ONE,
         CompletedLine{MARK_ONE, game::MIDDLE_COLUMN}},
        {"falling before rising", "X.X .X. X.X", MARK_ONE, CompletedLine{MARK_ONE, game::FALLING_DIAGONAL}},
        {"the second player's line", "XX. OOO X..", MARK_ONE, CompletedLine{MARK_TWO, game::MIDDLE_ROW}},
        {"first player's line wins over an earlier one of the other mark", "OOO ... XXX", MARK_ONE,
         CompletedLine{MARK_ONE, game::BOTTOM_ROW}},
        {"first player on the rings", "OOO ... XXX", MARK_TWO, CompletedLine{MARK_TWO, game::TOP_ROW}},
        {"first player on the rings, only crosses complete", "XXX OO. ...", MARK_TWO,
         CompletedLine{MARK_ONE, game::TOP_ROW}},
        {"ninth mark completing a line", "XOX OXO OXX", MARK_ONE, CompletedLine{MARK_ONE, game::FALLING_DIAGONAL}},
    };
    for (const LineCase& c : cases) {
        set_board(c.board);
        EXPECT_EQ(describe(game::find_completed_line(c.first_mark)), describe(c.expected)) << c.name;
    }
}

// A mode_marker of true stands for one-player mode.
struct FullCase {
    const char* name;
    bool mode_marker;
    int move_count;
    const char* board;
    bool full;
};

// Count and cells disagree on purpose in several cases, to show which one is used. In two-player
// mode a count of 0 on a marked board is full, and a count of 9 with one empty cell is not.
TEST_F(BoardTest, FullBoardIsCountedInOnePlayerModeAndLookedAtInTwoPlayerMode) {
    const FullCase cases[] = {
        {"one-player, nine moves", true, 9, "XOX XOO OXX", true},
        {"one-player, eight moves", true, 8, "XOX XOO OX.", false},
        // The count decides in one-player mode, not the cells.
        {"one-player, count 9 on a board with a gap", true, 9, "XOX XOO OX.", true},
        {"one-player, count 8 on a full board", true, 8, "XOX XOO OXX", false},
        {"two-player, every cell marked", false, 0, "XOX XOO OXX", true},
        {"two-player, one empty cell", false, 9, "XOX XOO .XX", false},
        {"two-player, empty board", false, 0, "... ... ...", false},
    };
    for (const FullCase& c : cases) {
        game::series().mode_marker = c.mode_marker;
        game::series().move_count = c.move_count;
        set_board(c.board);
        EXPECT_EQ(game::board_is_full(), c.full) << c.name;
    }
}

// Since the count stays at 9, clearing alone does not make board_is_full say no in one-player
// mode; whoever starts a new game has to reset the count as well. The second call shows that
// clearing an empty board is harmless.
TEST_F(BoardTest, ClearBoardEmptiesEveryCellAndLeavesTheCountersAlone) {
    set_board("XOX XOO OXX");
    game::series().score_one = 2;
    game::series().score_two = 1;
    game::series().move_count = 9;
    game::clear_board();
    EXPECT_EQ(board_picture(), "... ... ...");
    EXPECT_EQ(game::series().score_one, 2);
    EXPECT_EQ(game::series().score_two, 1);
    EXPECT_EQ(game::series().move_count, 9);
    game::clear_board();
    EXPECT_EQ(board_picture(), "... ... ...");
}

}  // namespace
