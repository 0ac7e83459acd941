/*
 * Plays one-player games with the mouse on the simulated machine, where the human's turn is a loop
 * that polls for presses instead of a set of digit key traps. Clicks are queued at screen
 * positions, settle runs the program until it waits again, and expect_mouse_turn then checks that
 * the human can move. Whether two clicks have a settle between them matters, since presses found
 * in the same poll are treated differently from single ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/announce.hpp"
#include "game/board.hpp"
#include "game/game_test_support.hpp"
#include "platform/input.hpp"
#include "solo/solo.hpp"
#include "solo/solo_test_support.hpp"
#include "support/sim.hpp"

namespace {

using game_test::arrow_on_screen;
using game_test::board_picture;
using game_test::screen_picture;
using solo_test::count_of;
using solo_test::PROMPT;

// The human's turn with the mouse: pointer shown, only Esc live, arrow left.
void expect_mouse_turn(const sim::Sim& s, const std::string& label) {
    // Checks the pointer twice, as the program's own state and as the host displays it, since the
    // two could drift apart.
    EXPECT_TRUE(platform::pointer_shown()) << label;
    EXPECT_TRUE(s.host_pointer_visible()) << label;
    EXPECT_TRUE(solo_test::keys_off(15, 23)) << label;
    EXPECT_EQ(platform::user_key(24).state, platform::TrapState::on) << label;
    EXPECT_EQ(arrow_on_screen(s), 'L') << label;
    EXPECT_EQ(screen_picture(s), board_picture()) << label;
}

TEST(SoloMouseTest, NewGameScreen) {
    sim::Sim s;
    solo_test::start(s, {.mouse = true});
    EXPECT_EQ(s.text_at(11, 5, 9), "ALICE    ");
    EXPECT_EQ(s.text_at(12, 5, 10), "with mouse");
    EXPECT_EQ(s.text_colour_at(12, 5), 5);
    EXPECT_EQ(s.text_at(3, 36, 7), " 0 : 0 ");
    EXPECT_EQ(s.text_at(3, 67, 8), "COMPUTER");
    EXPECT_TRUE(solo::solo_state().solo_mouse_flag);
    EXPECT_EQ(game::series().move_count, 0);
    expect_mouse_turn(s, "new game");
}

struct PressCase {
    int x, y;
    int digit;  // 0: no cell
};

// The open areas lie strictly between the grid lines at x 130, 250, 370, 490 and y 70, 190, 310,
// 430. So (131,71) and (249,189) are both digit 7, while (130,71) and (250,250) lie on a line and
// choose nothing. A missed press costs no turn: the board stays empty and the loop goes on
// waiting.
TEST(SoloMouseTest, PressesMapOntoTheOpenCellAreas) {
    const PressCase cases[] = {
        {131, 71, 7},  {249, 189, 7}, {190, 130, 7}, {300, 250, 5}, {489, 429, 3}, {371, 311, 3},
        {251, 429, 2}, {489, 71, 9},  {131, 309, 4}, {369, 191, 5}, {430, 250, 6}, {310, 100, 8},
        {130, 71, 0},  {129, 71, 0},  {131, 70, 0},  {250, 250, 0}, {370, 130, 0}, {300, 190, 0},
        {300, 310, 0}, {490, 300, 0}, {300, 430, 0}, {300, 431, 0}, {491, 250, 0}, {20, 20, 0},
        {560, 105, 0}, {300, 69, 0},
    };
    for (const PressCase& c : cases) {
        const std::string label = std::to_string(c.x) + "," + std::to_string(c.y);
        sim::Sim s;
        solo_test::start(s, {.mouse = true});
        s.click(c.x, c.y);
        s.settle();
        if (c.digit == 0) {
            EXPECT_EQ(board_picture(), "... ... ...") << label;
            EXPECT_EQ(game::series().move_count, 0) << label;
        } else {
            EXPECT_EQ(game::series().board.cell[static_cast<std::size_t>(game::cell_of_digit(c.digit))],
                      game::MARK_ONE)
                << label;
            EXPECT_EQ(count_of('X'), 1) << label;
            EXPECT_EQ(count_of('O'), 1) << label;
            EXPECT_EQ(solo::solo_state().control_marker, "mis") << label;
        }
        expect_mouse_turn(s, label);
    }
}

// Each click is settled before the next one. Queued together they could be dropped as several
// presses in one poll, and the test would pass without reaching the checks for a taken cell or a
// wrong button.
TEST(SoloMouseTest, PressesOnMarkedCellsAndOtherButtonsAreIgnored) {
    sim::Sim s;
    solo_test::start(s, {.mouse = true, .board = "X.. .O. ..."});
    const platform::Surface before = s.screen();
    s.click(190, 130);     // the cross
    s.settle();
    s.click(300, 250);     // the ring
    s.settle();
    s.click(430, 370, 1);  // right button on an empty cell
    s.settle();
    s.click(430, 370, 2);  // middle button
    s.settle();
    EXPECT_EQ(board_picture(), "X.. .O. ...");
    EXPECT_TRUE(s.screen().pixels == before.pixels);
    EXPECT_EQ(game::series().move_count, 2);
    expect_mouse_turn(s, "after ignored presses");
}

TEST(SoloMouseTest, TwoPressesInOnePollAreDroppedTheNextSingleOneIsAMove) {
    sim::Sim s;
    solo_test::start(s, {.mouse = true});
    // No settle comes between these two clicks, so one poll finds both. Each is on an empty cell
    // and would be a move on its own.
    s.click(300, 250);
    s.click(190, 130);
    s.settle();
    EXPECT_EQ(board_picture(), "... ... ...");
    expect_mouse_turn(s, "two presses");
    s.click(430, 370);
    s.settle();
    EXPECT_EQ(game::series().board.cell[9], game::MARK_ONE);
    EXPECT_EQ(count_of('O'), 1);
    expect_mouse_turn(s, "then one");
}

struct PauseCase {
    const char* name;
    int presses;  // left presses at the bottom left cell during the pause
    const char* after;
};

TEST(SoloMouseTest, PressesDuringTheComputersPauseAreReadWhenTheLoopPollsAgain) {
    // The cross in the top centre makes the computer block at the top right,
    // so the bottom left stays free for the press made meanwhile.
    const PauseCase cases[] = {
        {"one press is a move", 1, "XXO OO. X.."},
        {"two presses are dropped", 2, "XXO .O. ..."},
    };
    // In the first case the ring goes to 9, then the waiting press puts a cross at 1. With the
    // cross at 7 that threatens the left column, so the computer blocks at 4, giving "XXO OO.
    // X..". Two presses, 1 ms apart, cancel each other and leave the board as it was after the
    // first reply.
    for (const PauseCase& c : cases) {
        sim::Sim s;
        solo_test::start(s, {.mouse = true, .board = "X.. .O. ..."});
        s.click(310, 130);
        for (int i = 0; i < c.presses; ++i) s.click(190, 370, 0, game::COUNTED_PAUSE_MS / 2 + i);
        s.settle();
        EXPECT_EQ(board_picture(), c.after) << c.name;
        expect_mouse_turn(s, c.name);
    }
}

TEST(SoloMouseTest, EscAsksOnlyWhileTheLoopWaits) {
    sim::Sim s;
    solo_test::start(s, {.mouse = true});
    s.click(300, 250);
    // This Esc falls in the computer's pause. It must neither open the question at once nor do so
    // later, when the loop is waiting again.
    s.esc(game::COUNTED_PAUSE_MS / 2);
    s.settle();
    EXPECT_FALSE(solo_test::question_open(s));
    EXPECT_EQ(count_of('O'), 1);
    expect_mouse_turn(s, "after Esc in the computer's turn");

    s.esc();
    s.settle();
    EXPECT_TRUE(solo_test::question_open(s));
    EXPECT_EQ(s.text_at(13, 34, 15), "   GIVE UP  ?  ");
    s.enter();
    s.settle();
    EXPECT_FALSE(solo_test::question_open(s));
    EXPECT_EQ(game::series().move_count, 2);
    EXPECT_EQ(s.text_at(12, 5, 10), "with mouse");
    expect_mouse_turn(s, "resumed");
}

TEST(SoloMouseTest, AfterAFinishedGameAndANoThePointerIsVisible) {
    sim::Sim s;
    solo_test::start(s, {.mouse = true, .board = "XX. OO. ..O", .score_two = 1});
    s.click(430, 130);
    s.settle();
    ASSERT_EQ(s.text_at(28, 5, 33), PROMPT);
    EXPECT_EQ(s.text_at(3, 36, 7), " 1 : 1 ");
    s.space();
    s.settle();
    EXPECT_EQ(board_picture(), "... ... ...");
    expect_mouse_turn(s, "next game");

    // The reply to this cross matches no rule, so the ring may be in any of the other eight cells.
    s.click(190, 370);
    s.settle();
    s.esc();
    s.settle();
    ASSERT_TRUE(solo_test::question_open(s));
    s.enter();
    s.settle();
    EXPECT_EQ(count_of('X'), 1);
    EXPECT_EQ(s.text_at(3, 36, 7), " 1 : 1 ");
    expect_mouse_turn(s, "resumed after No");

    // And the resumed game still plays.
    for (const PressCase& p : {PressCase{190, 130, 7}, PressCase{310, 130, 8}, PressCase{430, 130, 9},
                               PressCase{190, 250, 4}, PressCase{310, 250, 5}}) {
        // Skips a cell the random ring has taken. The human's cross is at 1, outside this list, so
        // at most one entry is occupied and a free one is found by the second try.
        if (game::series().board.cell[static_cast<std::size_t>(game::cell_of_digit(p.digit))] != game::EMPTY) continue;
        s.click(p.x, p.y);
        s.settle();
        break;
    }
    EXPECT_EQ(count_of('X'), 2);
}

TEST(SoloMouseTest, AWonMouseGameGoesOnWithTheMouse) {
    sim::Sim s;
    solo_test::start(s, {.mouse = true, .board = "XX. OO. ..O"});
    // No settle follows the winning click, so the right button goes down 10 ms later and stays
    // down until 500 ms. A held button still counts when the prompt looks for it, unlike a Space
    // typed ahead.
    s.click(430, 130);
    // A right button held ends the prompt as the Space bar does.
    s.press(1, 50, 50, 10);
    s.release(1, 50, 50, 500);
    s.settle();
    EXPECT_EQ(board_picture(), "... ... ...");
    EXPECT_EQ(game::series().score_one, 1);
    EXPECT_EQ(s.text_at(12, 5, 10), "with mouse");
    expect_mouse_turn(s, "next game");
}

}  // namespace
