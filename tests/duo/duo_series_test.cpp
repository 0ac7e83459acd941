// Games of a two-player series: who scores a line, who opens the next game
// after a win and after a draw, and the score line.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "duo/duo.hpp"
#include "duo/duo_scenario.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"

namespace duo_test {
namespace {

struct SeriesCase {
    const char* name;
    const char* setting;
    std::string script;  // ends with the last game over, its prompt waiting
    const char* score;   // at the prompt
    std::size_t tones;   // two for every won game
    const char* opener;  // of the next game
    char arrow;          // of the next game: the opener's side
};

void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }

const SeriesCase SERIES_CASES[] = {
    // Setting 1: the first player is on the keypad.
    {"s1_keypad_wins", "1", moves(OPENER_WINS), " 1 : 0 ", 2, "mis", 'R'},
    {"s1_mouse_wins", "1", moves(OTHER_WINS), " 0 : 1 ", 2, "tipke", 'L'},
    {"s1_draw", "1", moves(DRAW), " 0 : 0 ", 0, "tipke", 'L'},
    {"s1_ninth_mark_wins", "1", moves(NINTH_MARK_WINS), " 1 : 0 ", 2, "mis", 'R'},
    // The mouse player opens the second game, loses it: the keypad player
    // (the loser) opens the third.
    {"s1_loser_opens", "1", moves(OPENER_WINS) + "\nkey space" + moves(OPENER_WINS), " 1 : 1 ", 4, "tipke", 'L'},
    // The mouse player opens the second game and makes its ninth move; the
    // first player still opens the third.
    {"s1_draw_opened_by_second_player", "1", moves(OPENER_WINS) + "\nkey space" + moves(DRAW), " 1 : 0 ", 2, "tipke", 'L'},
    // Setting 2: the first player is on the mouse and places MARK_TWO,
    // whose lines count for score one.
    {"s2_mouse_wins", "2", moves(OPENER_WINS), " 1 : 0 ", 2, "tipke", 'R'},
    {"s2_keypad_wins", "2", moves(OTHER_WINS), " 0 : 1 ", 2, "mis", 'L'},
    {"s2_draw", "2", moves(DRAW), " 0 : 0 ", 0, "mis", 'L'},
    {"s2_ninth_mark_wins", "2", moves(NINTH_MARK_WINS), " 1 : 0 ", 2, "tipke", 'R'},
    {"s2_draw_opened_by_second_player", "2", moves(OPENER_WINS) + "\nkey space" + moves(DRAW), " 1 : 0 ", 2, "mis", 'L'},
    // Any other setting plays as setting 1, lines and full boards included.
    {"s0_keypad_wins", "0", moves(OPENER_WINS), " 1 : 0 ", 2, "mis", 'R'},
    {"s0_mouse_wins", "0", moves(OTHER_WINS), " 0 : 1 ", 2, "tipke", 'L'},
    {"s0_draw", "0", moves(DRAW), " 0 : 0 ", 0, "tipke", 'L'},
};

class DuoSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(DuoSeries, ScoresTheLineForItsOwnerAndChoosesTheNextOpener) {
    const SeriesCase& c = GetParam();
    Sim s;
    start_series(s, c.setting);
    run(s, c.script);

    ASSERT_TRUE(prompt_shown(s));
    EXPECT_EQ(score_line(s), c.score);
    EXPECT_EQ(s.tones().size(), c.tones);
    // The last game stays on screen until Space.
    EXPECT_NE(held_board(), ".........");

    run(s, "key space");
    EXPECT_FALSE(prompt_shown(s));
    EXPECT_EQ(held_board(), ".........");
    EXPECT_EQ(screen_board(s), ".........");
    EXPECT_EQ(score_line(s), c.score);
    EXPECT_EQ(to_move(), c.opener);
    EXPECT_EQ(arrow(s), c.arrow);
    EXPECT_TRUE(platform::pointer_shown());

    // The opener's move is taken, and nothing of the last game is scored
    // again.
    run(s, "turn 5");
    EXPECT_EQ(held_board(), std::string(c.opener) == "tipke" ? "....K...." : "....M....");
    EXPECT_EQ(score_line(s), c.score);
    EXPECT_EQ(s.tones().size(), c.tones);
}

INSTANTIATE_TEST_SUITE_P(Games, DuoSeries, ::testing::ValuesIn(SERIES_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScoreLineCase {
    const char* name;
    int score_one, score_two;
    const std::vector<int>* game;
    std::string before;  // from row 3, column 36
    std::string after;
};

void PrintTo(const ScoreLineCase& c, std::ostream* os) { *os << c.name; }

const ScoreLineCase SCORE_LINE_CASES[] = {
    {"first_to_three_one", 2, 1, &OPENER_WINS, " 2 : 1 ", " 3 : 1 "},
    {"first_to_ten", 9, 0, &OPENER_WINS, " 9 : 0  ", " 10 : 0 "},
    {"second_to_thirteen", 9, 12, &OTHER_WINS, " 9 : 12  ", " 9 : 13  "},
    {"second_to_ten", 10, 9, &OTHER_WINS, " 10 : 9  ", " 10 : 10 "},
    {"first_to_a_hundred", 99, 99, &OPENER_WINS, " 99 : 99  ", " 100 : 99 "},
};

class DuoScoreLine : public ::testing::TestWithParam<ScoreLineCase> {};

TEST_P(DuoScoreLine, GrowsToTheRightAndIsKeptForTheNextGame) {
    const ScoreLineCase& c = GetParam();
    Sim s;
    game::series().score_one = c.score_one;
    game::series().score_two = c.score_two;
    start_series(s, "1");
    EXPECT_EQ(score_line(s, static_cast<int>(c.before.size())), c.before);

    run(s, moves(*c.game));
    ASSERT_TRUE(prompt_shown(s));
    EXPECT_EQ(score_line(s, static_cast<int>(c.after.size())), c.after);
    EXPECT_EQ(s.text_colour_at(3, 37), platform::LIGHT_GREEN);

    run(s, "key space");
    EXPECT_EQ(score_line(s, static_cast<int>(c.after.size())), c.after);
}

INSTANTIATE_TEST_SUITE_P(Scores, DuoScoreLine, ::testing::ValuesIn(SCORE_LINE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Every game, move, ignored press and give-up hands off to the next step;
// none of them may leave frames behind.  Each turn waits at the depth of
// the stack it had the first time, however it was reached.
TEST(DuoLongSeries, EveryTurnWaitsAtTheSameStackDepth) {
    Sim s;
    start_series(s, "1");
    std::map<std::string, std::size_t> depth_of_turn;
    const auto check_depth = [&](int game) {
        const auto [it, first] = depth_of_turn.emplace(to_move(), s.stack_depth());
        if (!first) {
            EXPECT_EQ(s.stack_depth(), it->second) << "game " << game << ", " << to_move();
        }
    };
    for (int game = 0; game < 30; ++game) {
        const std::vector<int>& moves_of_game = game % 3 == 0 ? DRAW : game % 3 == 1 ? OPENER_WINS : OTHER_WINS;
        check_depth(game);
        run(s, "key Escape\nkey Return");
        check_depth(game);
        for (int d : moves_of_game) {
            if (to_move() == duo::MOUSE_TURN) {
                // A press on the board outline is ignored and the turn
                // starts again.
                s.click(130, 250);
                s.settle();
                check_depth(game);
            }
            run(s, "turn " + std::to_string(d));
            if (!prompt_shown(s)) check_depth(game);
        }
        ASSERT_TRUE(prompt_shown(s)) << "game " << game;
        run(s, game % 2 == 0 ? "key space" : "key Escape\nkey Return");
        ASSERT_EQ(held_board(), ".........") << "game " << game;
    }
    EXPECT_EQ(depth_of_turn.size(), 2U);
    // 30 games: 10 won by their opener, 10 by the other player, 10 drawn.
    EXPECT_EQ(game::series().score_one + game::series().score_two, 20);
    EXPECT_EQ(s.tones().size(), 40U);
}

}  // namespace
}  // namespace duo_test
