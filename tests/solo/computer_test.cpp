/*
 * Tests how the computer picks its cell, first by calling the scans and the random draw directly,
 * then through whole games. The direct tests write a board into the shared series state, run one
 * chooser and read its answer from solo_state().target_digit. Board strings give the three rows
 * from the top, digits follow the keypad with 7 8 9 on top, and cell numbers run down the columns,
 * so the bottom right is digit 3 and cell 9.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/board.hpp"
#include "game/game_test_support.hpp"
#include "platform/services.hpp"
#include "solo/solo.hpp"
#include "solo/solo_test_support.hpp"
#include "support/sim.hpp"

namespace {

using game_test::set_board;

// For every line and every cell of it: the other two cells holding the
// scanned mark make the scan choose that cell; anything in it, no choice.
TEST(LineScanTest, EveryPairOfALineWithItsThirdCellEmptyIsFound) {
    sim::Sim s;  // a clean program state
    for (const int mark : {game::MARK_ONE, game::MARK_TWO}) {
        const auto scan = mark == game::MARK_ONE ? solo::block_scan : solo::win_scan;
        const int other = mark == game::MARK_ONE ? game::MARK_TWO : game::MARK_ONE;
        for (int l = 0; l < game::WIN_LINE_COUNT; ++l) {
            const auto& cells = game::WIN_LINE_CELLS[static_cast<std::size_t>(l)];
            for (int k = 0; k < 3; ++k) {
                const std::string label = "mark " + std::to_string(mark) + " line " + std::to_string(l) +
                                          " third cell " + std::to_string(cells[static_cast<std::size_t>(k)]);
                game::Board b;
                for (int j = 0; j < 3; ++j) {
                    if (j != k) b.cell[static_cast<std::size_t>(cells[static_cast<std::size_t>(j)])] = mark;
                }
                game::series().board = b;
                // Digits run from 1 to 9, so 0 stands for no choice; without the reset, a target
                // left by an earlier pass could satisfy the check.
                solo::solo_state().target_digit = 0;
                scan();
                EXPECT_EQ(solo::solo_state().target_digit, game::digit_of_cell(cells[static_cast<std::size_t>(k)]))
                    << label;

                b.cell[static_cast<std::size_t>(cells[static_cast<std::size_t>(k)])] = other;
                game::series().board = b;
                solo::solo_state().target_digit = 0;
                scan();
                EXPECT_EQ(solo::solo_state().target_digit, 0) << label << ", third cell taken";
            }
        }
    }
}

struct ScanCase {
    const char* name;
    const char* board;
    int target_before;
    int block_target;
    int win_target;
};

// A scan writes the target when a rule matches and otherwise leaves it. In "two threats" the
// crosses at 7, 1 and 3 give first 2, then 4, and 4 stays; the rings at 9 and 5 point at 1, which
// a cross holds, so win_scan keeps the 9.
TEST(LineScanTest, TheLastMatchingRuleDecidesAndNoMatchKeepsTheTarget) {
    const ScanCase cases[] = {
        {"nothing to find", "X.. .O. ..X", 4, 4, 4},
        {"block only sees crosses", "OO. XX. ...", 2, 6, 9},
        // Top row, bottom row, left and middle column pairs: the middle
        // column's rule comes last.
        {"four threats", "XX. ... XX.", 1, 5, 1},
        // Bottom row (rule 8) and left column (rule 11).
        {"two threats", "X.O .O. X.X", 9, 4, 9},
        // Bottom row (rule 8), left column (rule 11), falling diagonal (rule 20).
        {"rings on a row, a column and a diagonal", "O.. ... O.O", 6, 6, 5},
    };
    sim::Sim s;
    for (const ScanCase& c : cases) {
        set_board(c.board);
        solo::solo_state().target_digit = c.target_before;
        solo::block_scan();
        EXPECT_EQ(solo::solo_state().target_digit, c.block_target) << c.name;
        // Puts the starting target back, or the win scan would begin from the block scan's answer.
        solo::solo_state().target_digit = c.target_before;
        solo::win_scan();
        EXPECT_EQ(solo::solo_state().target_digit, c.win_target) << c.name;
    }
}

TEST(RandomCellTest, DrawsTheRowFirstThenTheColumnUntilACellIsEmpty) {
    sim::Sim s;
    const char* boards[] = {"... ... ...", "X.. .O. ...", "XOX .O. O.X", "XOX OXO OX."};
    for (const char* board : boards) {
        for (const double seed : {1.5, 36000.25, 86399.99}) {
            set_board(board);
            platform::seed_random(seed);
            int expected = 0;
            // Replays the draw being tested: a taken cell uses up two random numbers, then both
            // are drawn again. Row 2 and column 2 give cell 3*2+2+1 = 9 and digit 7-3*2+2 = 3, the
            // one free cell of the last board.
            while (expected == 0) {
                const int row = static_cast<int>(std::floor(3 * platform::random_unit()));
                const int column = static_cast<int>(std::floor(3 * platform::random_unit()));
                if (game::series().board.cell[static_cast<std::size_t>(3 * column + row + 1)] == game::EMPTY) {
                    expected = 7 - 3 * row + column;
                }
            }
            // Seeding again rewinds the sequence the loop has consumed, so random_cell starts from
            // the same first number.
            platform::seed_random(seed);
            solo::random_cell();
            EXPECT_EQ(solo::solo_state().target_digit, expected) << board << " seed " << seed;
        }
    }
}

// The first reply can match no rule, so it is the random draw; over many
// games, every empty cell comes up.
struct RandomCase {
    const char* before;
    int human_digit;
    int empty_cells;
};

TEST(RandomCellTest, EveryEmptyCellIsReachedOverManyGames) {
    const RandomCase cases[] = {
        {"... ... ...", 5, 8},
        {"... ... ...", 1, 8},
        {"X.. .O. ...", 3, 6},  // no two crosses in an open line
    };
    for (const RandomCase& c : cases) {
        for (const int level : {0, 3}) {
            std::set<std::string> replies;
            for (int game = 0; game < 80; ++game) {
                // The games of one case differ only in the clock, 1370 ms apart, and that is what
                // varies the draw.
                sim::Sim s({.time_of_day_ms = 9LL * 3600 * 1000 + game * 1370LL});
                solo_test::start(s, {.level = level, .board = c.before});
                s.keypad(c.human_digit);
                s.settle();
                EXPECT_EQ(solo_test::count_of('O'), solo_test::count_of('X')) << c.before;
                EXPECT_EQ(game::series().move_count, solo_test::count_of('O') * 2);
                replies.insert(game_test::board_picture());
            }
            // The pictures differ only in where the new ring is, so distinct pictures count
            // distinct cells: 9 - 1 = 8 after an opening cross, 9 - 3 = 6 in the third case.
            EXPECT_EQ(static_cast<int>(replies.size()), c.empty_cells) << c.before << " level " << level;
        }
    }
}

}  // namespace
