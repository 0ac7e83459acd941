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
// "click X Y" at the centre of digit d's cell.
std::string click_cell(int d) {
    const reader::Point c = reader::cell_centre(d);
    return "click " + script::at(c.x, c.y);
}

struct GiveUpCase {
    const char* name;
    const char* settings;       // "data.DAT"
    std::vector<std::string> to_game;   // from the title screen into a game and its moves
    std::vector<std::string> answer;    // after Esc
    bool gives_up;
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

const std::vector<GiveUpCase> GIVE_UP_CASES = {
    {"keypad, enter at once", "1", {"key Return", "key KP_5", "key KP_1"}, {"key Return"}, false},
    {"keypad, left enter", "1", {"key Return", "key KP_5", "key KP_1"}, {"key Left", "key Return"}, true},
    {"keypad, left right enter", "0", {"key Return", "key KP_5"}, {"key Left", "key Right", "key Return"}, false},
    {"keypad, two presses on yes", "", {"key Return", "key KP_7"}, {CLICK_YES, CLICK_YES}, true},
    {"keypad, two presses on no", "1", {"key Return", "key KP_7"}, {CLICK_NO, CLICK_NO}, false},
    {"keypad, before any move", "1", {"key Return"}, {"key Left", "key Return"}, true},
    {"mouse, enter at once", "2", {"key Return", click_cell(5)}, {"key Return"}, false},
    {"mouse, left enter", "2", {"key Return", click_cell(5)}, {"key Left", "key Return"}, true},
    {"mouse, two presses on no", "2", {"key Return", click_cell(9)}, {CLICK_NO, CLICK_NO},
     false},
    {"two players, keypad turn, no", "1", {"key Down", "key Return"}, {"key Return"}, false},
    {"two players, mouse turn, no", "1", {"key Down", "key Return", "key KP_5"}, {"key Return"}, false},
    {"two players, mouse turn, yes", "1", {"key Down", "key Return", "key KP_5"}, {"key Left", "key Return"}, true},
    {"two players, mouse first, no", "2", {"key Down", "key Return", click_cell(5)}, {"key Return"}, false},
    {"two players, mouse first, yes by presses", "2", {"key Down", "key Return"},
     {CLICK_YES, CLICK_YES}, true},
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

    play(sim, {"key Escape"});
    ASSERT_EQ(box_state(GIVE_UP_TITLE), Box::no_framed);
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
        EXPECT_EQ(box_state(GIVE_UP_TITLE), Box::closed);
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
    play(sim, {"key Return", "key KP_5"});
    const game::Board board = game::series().board;
    ASSERT_EQ(marks_on_board(), 2);

    // Keypad 4 shares its scan code with the grey Left arrow, keypad 6 with
    // the grey Right arrow; neither is an arrow.
    play(sim, {"key Escape", "key KP_1", "key KP_4", "key KP_9", "key Escape", "key KP_6", "key KP_4"});
    EXPECT_EQ(box_state(GIVE_UP_TITLE), Box::no_framed);
    EXPECT_EQ(game::series().board.cell, board.cell);
    EXPECT_EQ(dialogs::dialog_state().solo_choice, dialogs::CHOICE_NO);

    play(sim, {"key Return"});
    EXPECT_EQ(game::series().board.cell, board.cell);
    EXPECT_EQ(game::series().move_count, 2);
}

TEST(GiveUpQuestions, EachQuestionAnswersWithItsOwnChoice) {
    // A one-player question answered Yes, then the exit question: the exit
    // question opens with No and answers what it shows.
    sim::Sim sim;
    sim.write_file("data.DAT", "1");
    sim.start(shell::shell_restart);
    play(sim, {"key Return", "key Escape", "key Left", "key Return"});
    ASSERT_TRUE(menu_showing(sim));

    play(sim, {"key Up", "key Return"});
    ASSERT_EQ(box_state(EXIT_TITLE), Box::no_framed);
    play(sim, {"key Return"});
    EXPECT_TRUE(menu_showing(sim)) << "an earlier Yes leaked into the exit question";

    play(sim, {"key Up", "key Return", "key Left", "key Return"});
    EXPECT_EQ(sim.text_at(3, 11, static_cast<int>(CREDIT.size())), CREDIT);
}

}  // namespace
