// Esc at every stage of a two-player move, answered both ways.  Whatever the
// stage and the answer, a player never moves twice in a row, a finished
// game never goes on with its line on the board, and no line is scored
// twice.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "duo/duo.hpp"
#include "duo/duo_scenario.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"

namespace duo_test {
namespace {

// Esc and the answer keys.  The box opens with No framed.
const std::string NO = "\nkey Return";
const std::string YES = "\nkey Left\nkey Return";

enum class Ends { playing, prompt, title };

struct GiveUpCase {
    const char* name;
    const char* setting;
    std::string script;
    Ends ends;
    // When playing or at the prompt:
    const char* held;
    const char* to_move;  // at the prompt: who opens the next game
    const char* score;
    std::size_t tones;
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

// Setting 1: the keypad player opens; OPENER_WINS ends with the keypad
// player's winning digit, OTHER_WINS with the mouse player's winning press.
const std::string KEYPAD_WIN_BUT_LAST = "\nturn 7\nturn 4\nturn 8\nturn 5";
const std::string MOUSE_WIN_BUT_LAST = "\nturn 7\nturn 4\nturn 8\nturn 5\nturn 1";

const GiveUpCase GIVE_UP_CASES[] = {
    // While a turn waits: No resumes the same turn on a rebuilt screen.
    {"keypad_turn_no", "1", "\nturn 5\nturn 1\nkey Escape" + NO, Ends::playing, "....K.M..", "tipke", " 0 : 0 ", 0},
    {"keypad_turn_yes", "1", "\nturn 5\nturn 1\nkey Escape" + YES, Ends::title, "", "", "", 0},
    {"mouse_turn_no", "1", "\nturn 5\nkey Escape" + NO, Ends::playing, "....K....", "mis", " 0 : 0 ", 0},
    {"mouse_turn_yes", "1", "\nturn 5\nkey Escape" + YES, Ends::title, "", "", "", 0},
    {"opening_keypad_turn_no", "1", "\nkey Escape" + NO, Ends::playing, ".........", "tipke", " 0 : 0 ", 0},
    {"opening_mouse_turn_no", "2", "\nkey Escape" + NO, Ends::playing, ".........", "mis", " 0 : 0 ", 0},
    {"setting_2_keypad_turn_no", "2", "\nturn 5\nturn 1\nturn 9\nkey Escape" + NO, Ends::playing, "..M.M.K..", "tipke", " 0 : 0 ", 0},
    {"two_give_ups_in_a_game", "1", "\nturn 5\nkey Escape" + NO + "\nturn 1\nkey Escape" + NO + "\nturn 9", Ends::playing, "..K.K.M..", "mis",
     " 0 : 0 ", 0},
    // Esc together with an accepted move: the move is made and Esc is not
    // acted on, so the answer keys do nothing either.
    {"with_a_keypad_move", "1", "\nturn 5\nturn 9\nkey KP_1 ; key Escape" + NO, Ends::playing, "..M.K.K..", "mis", " 0 : 0 ", 0},
    {"with_a_keypad_move_yes_keys", "1", "\nkey KP_5 ; key Escape" + YES, Ends::playing, "....K....", "mis", " 0 : 0 ", 0},
    // Esc during the announcement of a line is not acted on.
    {"in_keypad_win_announcement_no", "1", KEYPAD_WIN_BUT_LAST + "\nkey KP_9 ; +50 key Escape" + NO, Ends::prompt, "KKKMM....",
     "mis", " 1 : 0 ", 2},
    {"in_keypad_win_announcement_yes", "1", KEYPAD_WIN_BUT_LAST + "\nkey KP_9 ; +50 key Escape" + YES, Ends::prompt, "KKKMM....",
     "mis", " 1 : 0 ", 2},
    {"in_mouse_win_announcement_no", "1", MOUSE_WIN_BUT_LAST + "\nclick 430 250 ; +50 key Escape" + NO, Ends::prompt, "KK.MMMK..", "tipke",
     " 0 : 1 ", 2},
    {"in_mouse_win_announcement_yes", "1", MOUSE_WIN_BUT_LAST + "\nclick 430 250 ; +50 key Escape" + YES, Ends::prompt, "KK.MMMK..", "tipke",
     " 0 : 1 ", 2},
    {"with_the_ninth_mark_of_a_draw", "1", moves({7, 5, 9, 8, 2, 1, 4, 6}) + "\nkey KP_3 ; key Escape" + YES, Ends::prompt,
     "KMKKMMMKK", "tipke", " 0 : 0 ", 0},
    // At the continue prompt: No goes on to the next game as Space would.
    {"prompt_after_keypad_win_no", "1", moves(OPENER_WINS) + "\nkey Escape" + NO, Ends::playing, ".........", "mis",
     " 1 : 0 ", 2},
    {"prompt_after_mouse_win_no", "1", moves(OTHER_WINS) + "\nkey Escape" + NO, Ends::playing, ".........", "tipke",
     " 0 : 1 ", 2},
    {"prompt_after_win_yes", "1", moves(OPENER_WINS) + "\nkey Escape" + YES, Ends::title, "", "", "", 2},
    {"prompt_after_draw_no", "1", moves(DRAW) + "\nkey Escape" + NO, Ends::playing, ".........", "tipke", " 0 : 0 ", 0},
    {"prompt_after_draw_by_second_player_no", "1", moves(OPENER_WINS) + "\nkey space" + moves(DRAW) + "\nkey Escape" + NO,
     Ends::playing, ".........", "tipke", " 1 : 0 ", 2},
    {"prompt_after_win_setting_2_no", "2", moves(OPENER_WINS) + "\nkey Escape" + NO, Ends::playing, ".........", "tipke",
     " 1 : 0 ", 2},
    {"prompt_after_draw_setting_2_no", "2", moves(DRAW) + "\nkey Escape" + NO, Ends::playing, ".........", "mis", " 0 : 0 ",
     0},
    // ...and the next game is played normally: its first move scores
    // nothing, and a give-up in its turn resumes that turn.
    {"prompt_no_then_a_move", "1", moves(OPENER_WINS) + "\nkey Escape" + NO + "\nturn 5", Ends::playing, "....M....", "tipke",
     " 1 : 0 ", 2},
    {"prompt_no_then_turn_no", "1", moves(OPENER_WINS) + "\nkey Escape" + NO + "\nkey Escape" + NO, Ends::playing, ".........", "mis",
     " 1 : 0 ", 2},
    {"prompt_no_then_a_whole_game", "1", moves(OPENER_WINS) + "\nkey Escape" + NO + moves(OPENER_WINS), Ends::prompt,
     "MMMKK....", "tipke", " 1 : 1 ", 4},
};

class DuoGiveUp : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(DuoGiveUp, KeepsTheRulesOfTheSeries) {
    const GiveUpCase& c = GetParam();
    Sim s;
    start_series(s, c.setting);
    run(s, c.script);

    EXPECT_FALSE(give_up_box_open(s));
    EXPECT_EQ(s.tones().size(), c.tones);
    if (c.ends == Ends::title) {
        EXPECT_TRUE(title_shown(s));
        EXPECT_EQ(held_board(), ".........");
        EXPECT_EQ(game::series().score_one, 0);
        EXPECT_EQ(game::series().score_two, 0);
        return;
    }
    EXPECT_FALSE(title_shown(s));
    EXPECT_EQ(prompt_shown(s), c.ends == Ends::prompt);
    EXPECT_EQ(held_board(), c.held);
    EXPECT_EQ(screen_board(s), expected_screen(c.held, std::string(c.setting) == "2"));
    EXPECT_EQ(score_line(s), c.score);
    EXPECT_TRUE(platform::pointer_shown());
    if (c.ends == Ends::playing) {
        EXPECT_EQ(to_move(), c.to_move);
        // The first player's side is the left one.
        const bool first_to_move = (std::string(c.to_move) == "mis") == (std::string(c.setting) == "2");
        EXPECT_EQ(arrow(s), first_to_move ? 'L' : 'R');
        return;
    }
    // At the prompt: Space opens the next game with the player the
    // finished game chose.
    run(s, "key space");
    EXPECT_EQ(held_board(), ".........");
    EXPECT_EQ(to_move(), c.to_move);
    EXPECT_EQ(score_line(s), c.score);
}

INSTANTIATE_TEST_SUITE_P(Stages, DuoGiveUp, ::testing::ValuesIn(GIVE_UP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// After a Yes the series is over: the next two-player series from the main
// menu starts from 0 : 0 with the first player, whatever the last game
// chose.
TEST(DuoGiveUpYes, EndsTheSeriesAndTheNextOneStartsAfresh) {
    Sim s;
    start_series(s, "1");
    // The mouse player's presses stay clear of the menu items, which the
    // menu would otherwise select by the last press position.
    run(s, moves({7, 4, 8, 1, 9}) + "\nkey Escape" + YES);
    ASSERT_TRUE(title_shown(s));
    s.grey_down();
    s.settle();
    s.enter();
    s.settle();
    ASSERT_FALSE(title_shown(s));
    EXPECT_EQ(score_line(s), " 0 : 0 ");
    EXPECT_EQ(to_move(), "tipke");
    EXPECT_EQ(arrow(s), 'L');
    run(s, "turn 5");
    EXPECT_EQ(held_board(), "....K....");
}

// The box covers the middle of the board; a No rebuilds the whole screen,
// every mark drawn once again.
TEST(DuoGiveUpNo, RebuildsTheScreenWithEveryMark) {
    Sim s;
    start_series(s, "2");
    run(s, moves({5, 7, 1, 9}));
    const std::string before = screen_board(s);
    ASSERT_EQ(before, "O.O.X.X..");
    run(s, "key Escape");
    ASSERT_TRUE(give_up_box_open(s));
    EXPECT_EQ(s.pixel(310, 250), platform::BLACK);  // the centre mark is covered
    // Digits and presses on the board while the box is open change nothing.
    run(s, "key KP_3\nkey KP_2");
    run(s, "key Return");
    EXPECT_FALSE(give_up_box_open(s));
    EXPECT_EQ(screen_board(s), before);
    EXPECT_EQ(held_board(), "K.K.M.M..");
    EXPECT_EQ(to_move(), "mis");
    EXPECT_EQ(arrow(s), 'L');
}

}  // namespace
}  // namespace duo_test
