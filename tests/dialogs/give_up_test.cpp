// Giving up a game: the give-up question over the game screen, Yes back to
// the title screen with a new series, No back into the same game exactly
// as it stood.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "shell/scene.hpp"
#include "shell/shell.hpp"
#include "support/sim.hpp"

namespace {

using namespace scene;

int marks_on_board() {
    int n = 0;
    for (int c = 1; c <= 9; ++c) n += game::series().board.cell[static_cast<std::size_t>(c)] != game::EMPTY;
    return n;
}

// Centre of the cell of keypad digit d on the game screen.
int cell_x(int d) { return 190 + 120 * ((d - 1) % 3); }
int cell_y(int d) { return 130 + 120 * ((9 - d) / 3); }

struct GiveUpCase {
    const char* name;
    const char* settings;       // "data.DAT"
    std::vector<Act> to_game;   // from the title screen into a game and its moves
    std::vector<Act> answer;    // after Esc
    bool gives_up;
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

const std::vector<GiveUpCase> GIVE_UP_CASES = {
    {"keypad, enter at once", "1", {enter(), keypad(5), keypad(1)}, {enter()}, false},
    {"keypad, left enter", "1", {enter(), keypad(5), keypad(1)}, {left(), enter()}, true},
    {"keypad, left right enter", "0", {enter(), keypad(5)}, {left(), right(), enter()}, false},
    {"keypad, two presses on yes", "", {enter(), keypad(7)}, {click(YES_X, YES_Y), click(YES_X, YES_Y)}, true},
    {"keypad, two presses on no", "1", {enter(), keypad(7)}, {click(NO_X, NO_Y), click(NO_X, NO_Y)}, false},
    {"keypad, before any move", "1", {enter()}, {left(), enter()}, true},
    {"mouse, enter at once", "2", {enter(), click(cell_x(5), cell_y(5))}, {enter()}, false},
    {"mouse, left enter", "2", {enter(), click(cell_x(5), cell_y(5))}, {left(), enter()}, true},
    {"mouse, two presses on no", "2", {enter(), click(cell_x(9), cell_y(9))}, {click(NO_X, NO_Y), click(NO_X, NO_Y)},
     false},
    {"two players, keypad turn, no", "1", {down(), enter()}, {enter()}, false},
    {"two players, mouse turn, no", "1", {down(), enter(), keypad(5)}, {enter()}, false},
    {"two players, mouse turn, yes", "1", {down(), enter(), keypad(5)}, {left(), enter()}, true},
    {"two players, mouse first, no", "2", {down(), enter(), click(cell_x(5), cell_y(5))}, {enter()}, false},
    {"two players, mouse first, yes by presses", "2", {down(), enter()},
     {click(YES_X, YES_Y), click(YES_X, YES_Y)}, true},
};

class GiveUp : public testing::TestWithParam<GiveUpCase> {};

TEST_P(GiveUp, YesEndsTheSeriesNoResumesTheSameGame) {
    const GiveUpCase& c = GetParam();
    sim::Sim sim;
    sim.write_file("data.DAT", c.settings);
    sim.start(shell::shell_restart);
    play(sim, c.to_game);
    ASSERT_FALSE(menu_showing(sim));

    // A series that has scored already.
    game::series().score_one = 2;
    game::series().score_two = 1;
    const game::Board board = game::series().board;
    const int marks = marks_on_board();
    const std::string turn = duo::duo_state().turn_record;
    const int pointer = platform::pointer_counter();
    const platform::Surface before = sim.screen();

    play(sim, {esc()});
    ASSERT_EQ(box_state(sim, GIVE_UP_TITLE), Box::no_framed);
    // The box covers the middle of the board; the rest of the game screen
    // is still there.
    EXPECT_EQ(sim.pixel(10, 10), before.at(10, 10));
    EXPECT_EQ(sim.pixel(100, 400), before.at(100, 400));
    EXPECT_TRUE(sim.host_pointer_visible());

    play(sim, c.answer);

    if (c.gives_up) {
        ASSERT_TRUE(menu_showing(sim));
        EXPECT_EQ(game::series().score_one, 0);
        EXPECT_EQ(game::series().score_two, 0);
        EXPECT_EQ(marks_on_board(), 0);
        EXPECT_EQ(duo::duo_state().turn_record, "");
        EXPECT_FALSE(dialogs::dialog_state().give_up_flag);
        EXPECT_TRUE(sim.host_pointer_visible());
    } else {
        // The whole screen built again as it was: the same marks, the same
        // score line, the same player's arrow, the pointer as it was.
        EXPECT_EQ(box_state(sim, GIVE_UP_TITLE), Box::closed);
        // The scores were raised behind the screen's back: the rebuilt score
        // line shows them, everything else is as it was.
        EXPECT_EQ(sim.text_at(3, 36, 7), " 2 : 1 ");
        int differing = 0;
        for (int y = 0; y < platform::SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < platform::SCREEN_WIDTH; ++x) {
                const bool score_line = y >= 32 && y < 48 && x >= 35 * 8 && x < 42 * 8;
                if (!score_line && sim.pixel(x, y) != before.at(x, y)) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of the rebuilt screen that differ";
        EXPECT_EQ(game::series().board.cell, board.cell);
        EXPECT_EQ(game::series().score_one, 2);
        EXPECT_EQ(game::series().score_two, 1);
        EXPECT_EQ(duo::duo_state().turn_record, turn);
        EXPECT_EQ(platform::pointer_counter(), pointer);
        if (game::series().mode_marker) {
            EXPECT_EQ(game::series().move_count, marks);
        }
    }
    EXPECT_FALSE(sim.ended());
}

INSTANTIATE_TEST_SUITE_P(Cases, GiveUp, testing::ValuesIn(GIVE_UP_CASES),
                         [](const testing::TestParamInfo<GiveUpCase>& info) {
                             std::string n;
                             for (const char ch : std::string(info.param.name)) {
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

TEST(GiveUpKeypadGame, GameKeysDoNothingWhileTheBoxIsOpen) {
    sim::Sim sim;
    sim.write_file("data.DAT", "1");
    sim.start(shell::shell_restart);
    play(sim, {enter(), keypad(5)});
    const game::Board board = game::series().board;
    ASSERT_EQ(marks_on_board(), 2);

    // Keypad 4 shares its scan code with the grey Left arrow, keypad 6 with
    // the grey Right arrow; neither is an arrow.
    play(sim, {esc(), keypad(1), keypad(4), keypad(9), esc(), keypad(6), keypad(4)});
    EXPECT_EQ(box_state(sim, GIVE_UP_TITLE), Box::no_framed);
    EXPECT_EQ(game::series().board.cell, board.cell);
    EXPECT_EQ(dialogs::dialog_state().solo_choice, dialogs::CHOICE_NO);

    play(sim, {enter()});
    EXPECT_EQ(game::series().board.cell, board.cell);
    EXPECT_EQ(game::series().move_count, 2);
}

TEST(GiveUpQuestions, EachQuestionAnswersWithItsOwnChoice) {
    // A one-player question answered Yes, then the exit question: the exit
    // question opens with No and answers what it shows.
    sim::Sim sim;
    sim.write_file("data.DAT", "1");
    sim.start(shell::shell_restart);
    play(sim, {enter(), esc(), left(), enter()});
    ASSERT_TRUE(menu_showing(sim));

    play(sim, {up(), enter()});
    ASSERT_EQ(box_state(sim, EXIT_TITLE), Box::no_framed);
    play(sim, {enter()});
    EXPECT_TRUE(menu_showing(sim)) << "an earlier Yes leaked into the exit question";

    play(sim, {up(), enter(), left(), enter()});
    EXPECT_EQ(sim.text_at(3, 11, static_cast<int>(CREDIT.size())), CREDIT);
}

}  // namespace
