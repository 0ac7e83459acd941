// Moves of both players: where a press lands, which presses and digits are
// ignored, and input made outside a player's turn never becoming a move.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "duo/duo.hpp"
#include "duo/duo_scenario.hpp"
#include "platform/input.hpp"

namespace duo_test {
namespace {

struct PressCase {
    const char* name;
    int x, y;
    int button;
    int accepted_digit;  // 0: the press is ignored
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

// Setting 2 with the mouse player's mark in the centre and the keypad
// player's in the bottom-right cell; the mouse player is to move.
const PressCase PRESS_CASES[] = {
    {"just_inside_top_left", 131, 71, 0, 7},
    {"on_the_outline_x", 130, 71, 0, 0},
    {"left_of_the_board", 129, 71, 0, 0},
    {"on_the_outline_y", 131, 70, 0, 0},
    {"above_the_board", 131, 69, 0, 0},
    {"top_left_far_corner", 249, 189, 0, 7},
    {"on_grid_line_x_250", 250, 130, 0, 0},
    {"just_right_of_x_250", 251, 130, 0, 8},
    {"on_grid_line_y_190", 190, 190, 0, 0},
    {"just_below_y_190", 190, 191, 0, 4},
    {"on_grid_line_x_370", 370, 250, 0, 0},
    {"on_grid_line_y_310", 430, 310, 0, 0},
    {"on_the_crossing_of_grid_lines", 250, 190, 0, 0},
    {"top_right", 489, 71, 0, 9},
    {"on_the_right_outline", 490, 130, 0, 0},
    {"right_of_the_board", 491, 130, 0, 0},
    {"bottom_left", 131, 429, 0, 1},
    {"on_the_bottom_outline", 190, 430, 0, 0},
    {"below_the_board", 190, 431, 0, 0},
    {"bottom_centre", 310, 370, 0, 2},
    {"middle_right", 430, 250, 0, 6},
    {"own_mark", 310, 250, 0, 0},
    {"other_players_mark", 430, 370, 0, 0},
    {"far_off_the_board", 600, 460, 0, 0},
    {"right_button", 190, 130, 1, 0},
    {"middle_button", 190, 130, 2, 0},
};

class DuoPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(DuoPress, LandsInTheOpenAreaOfAnEmptyCellOrIsIgnored) {
    const PressCase& c = GetParam();
    Sim s;
    start_series(s, "2");
    run(s, "click 310 250\nkey KP_3");
    ASSERT_EQ(held_board(), "....M...K");
    ASSERT_EQ(to_move(), "mis");
    const std::string screen_before = screen_board(s);

    s.click(c.x, c.y, c.button);
    s.settle();

    if (c.accepted_digit != 0) {
        std::string expected = "....M...K";
        for (int i = 0; i < 9; ++i) {
            if (SCREEN_ORDER[i] == c.accepted_digit) expected[static_cast<std::size_t>(i)] = 'M';
        }
        EXPECT_EQ(held_board(), expected);
        EXPECT_EQ(screen_board(s), expected_screen(expected, true));
        EXPECT_EQ(to_move(), "tipke");
        EXPECT_EQ(arrow(s), 'R');
        return;
    }
    // Nothing drawn; the mouse player is still to move and the next
    // press is the move.
    EXPECT_EQ(held_board(), "....M...K");
    EXPECT_EQ(screen_board(s), screen_before);
    EXPECT_EQ(to_move(), "mis");
    EXPECT_EQ(arrow(s), 'L');
    EXPECT_TRUE(platform::pointer_shown());
    run(s, "click 190 130");
    EXPECT_EQ(held_board(), "M...M...K");
    EXPECT_EQ(to_move(), "tipke");
}

INSTANTIATE_TEST_SUITE_P(HitTest, DuoPress, ::testing::ValuesIn(PRESS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutOfTurnCase {
    const char* name;
    const char* setting;
    const char* script;
    const char* held;
    const char* to_move;
};

void PrintTo(const OutOfTurnCase& c, std::ostream* os) { *os << c.name; }

// Input made while it is not that control's turn is lost, and a turn takes
// exactly one move.
const OutOfTurnCase OUT_OF_TURN_CASES[] = {
    // Setting 1: the keypad player opens.
    {"left_press_in_the_keypad_turn", "1", "click 190 130\nkey KP_5", "....K....", "mis"},
    {"left_press_in_the_keypad_turn_then_a_real_one", "1", "click 190 130\nkey KP_5\nclick 430 130", "..M.K....", "tipke"},
    {"keypad_digit_in_the_mouse_turn", "1", "key KP_5\nkey KP_7", "....K....", "mis"},
    {"keypad_digit_in_the_mouse_turn_not_kept", "1", "key KP_5\nkey KP_7\nclick 190 370", "....K.M..", "tipke"},
    {"keypad_digit_in_the_mouse_turn_then_a_real_one", "1", "key KP_5\nkey KP_7\nclick 190 370\nkey KP_7", "K...K.M..", "mis"},
    {"two_digits_at_once", "1", "key KP_5 ; key KP_1", "....K....", "mis"},
    {"two_digits_at_once_second_not_kept", "1", "key KP_5 ; key KP_1\nclick 430 130", "..M.K....", "tipke"},
    {"digit_on_the_other_players_mark", "1", "key KP_5\nclick 190 130\nkey KP_7", "M...K....", "tipke"},
    {"digit_on_own_mark", "1", "key KP_5\nclick 190 130\nkey KP_5", "M...K....", "tipke"},
    {"digit_on_a_marked_cell_then_a_free_one", "1", "key KP_5\nclick 190 130\nkey KP_7\nkey KP_9", "M.K.K....", "mis"},
    {"two_presses_in_one_poll", "1", "key KP_5\nclick 190 130 ; click 190 130", "....K....", "mis"},
    {"two_presses_in_one_poll_then_one", "1", "key KP_5\nclick 190 130 ; click 190 130\nclick 430 130", "..M.K....", "tipke"},
    {"three_presses_in_one_poll", "1", "key KP_5\nclick 190 130 ; click 190 130 ; click 190 130", "....K....", "mis"},
    {"right_press_in_the_mouse_turn", "1", "key KP_5\nclick 190 130 right", "....K....", "mis"},
    {"press_and_digit_together_in_the_mouse_turn", "1", "key KP_5\nclick 190 130 ; key KP_9", "M...K....", "tipke"},
    // Setting 2: the mouse player opens.
    {"setting_2_digit_in_the_opening_mouse_turn", "2", "key KP_5\nclick 190 370", "......M..", "tipke"},
    {"setting_2_press_in_the_keypad_turn", "2", "click 190 370\nclick 190 130\nkey KP_5", "....K.M..", "mis"},
    // Presses and digits at the continue prompt start nothing in the next
    // game.  Setting 1, the mouse player wins: the keypad player opens.
    {"digit_at_the_prompt", "1", "key KP_7\nclick 190 250\nkey KP_8\nclick 310 250\nkey KP_1\nclick 430 250\nkey KP_5\nkey space", ".........", "tipke"},
    // Setting 1, the keypad player wins: the mouse player opens.
    {"left_press_at_the_prompt", "1", "key KP_7\nclick 190 250\nkey KP_8\nclick 310 250\nkey KP_9\nclick 310 250\nkey space", ".........", "mis"},
};

class DuoOutOfTurn : public ::testing::TestWithParam<OutOfTurnCase> {};

TEST_P(DuoOutOfTurn, NeverBecomesAMove) {
    const OutOfTurnCase& c = GetParam();
    Sim s;
    start_series(s, c.setting);
    run(s, c.script);
    EXPECT_EQ(held_board(), c.held);
    EXPECT_EQ(to_move(), c.to_move);
    EXPECT_EQ(screen_board(s), expected_screen(c.held, std::string(c.setting) == "2"));
    EXPECT_FALSE(prompt_shown(s));
    EXPECT_TRUE(platform::pointer_shown());
}

INSTANTIATE_TEST_SUITE_P(Input, DuoOutOfTurn, ::testing::ValuesIn(OUT_OF_TURN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duo_test
