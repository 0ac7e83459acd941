/*
 * Plays one-player keypad games on the simulated machine and checks the board data, the drawn
 * screen, the scores and the key traps after each step. A test builds a fresh Sim, lets start put
 * it into the human's turn, queues keys with optional delays, and calls settle so that the program
 * works through them before anything is read. An empty board enters through the new-game set-up,
 * any other board through solo_resume. Comparing screen_picture with board_picture catches a mark
 * that is stored but not drawn, or the reverse.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/dialogs.hpp"
#include "game/announce.hpp"
#include "game/board.hpp"
#include "game/game_test_support.hpp"
#include "game/pointer.hpp"
#include "platform/input.hpp"
#include "solo/solo.hpp"
#include "solo/solo_test_support.hpp"
#include "support/sim.hpp"

namespace {

using game_test::arrow_on_screen;
using game_test::board_picture;
using game_test::screen_picture;
using solo_test::count_of;
using solo_test::keys_live;
using solo_test::PROMPT;

TEST(SoloKeypadTest, NewGameScreenAndKeys) {
    sim::Sim s;
    solo_test::start(s, {});
    EXPECT_EQ(s.text_at(3, 5, 12), "FIRST PLAYER");
    EXPECT_EQ(s.text_at(3, 67, 8), "COMPUTER");
    EXPECT_EQ(s.text_at(3, 36, 7), " 0 : 0 ");
    EXPECT_EQ(s.text_colour_at(3, 37), 10);
    // The stored name is ALICE followed by four NUL characters, which are expected to read back
    // from the screen as blanks.
    EXPECT_EQ(s.text_at(11, 5, 9), "ALICE    ");
    EXPECT_EQ(s.text_colour_at(11, 5), 5);
    EXPECT_EQ(s.text_at(12, 5, 12), "with num pad");
    EXPECT_EQ(s.text_colour_at(12, 5), 5);
    EXPECT_EQ(arrow_on_screen(s), 'L');
    EXPECT_EQ(screen_picture(s), "... ... ...");
    EXPECT_EQ(game::series().move_count, 0);

    for (int d = 1; d <= 9; ++d) {
        // Keypad digits 1 to 9 use the user key slots 15 to 23 and Esc uses slot 24, hence the
        // range 15 to 24 in the later checks.
        const platform::UserKeyView k = platform::user_key(14 + d);
        EXPECT_EQ(k.shift_byte, 0) << d;
        EXPECT_EQ(k.scan_code, sim::keypad_scan(d)) << d;
        EXPECT_EQ(k.state, platform::TrapState::on) << d;
    }
    const platform::UserKeyView esc = platform::user_key(24);
    EXPECT_EQ(esc.shift_byte, 0);
    EXPECT_EQ(esc.scan_code, sim::scan::ESC);
    EXPECT_EQ(esc.handler, solo::give_up_solo);
    EXPECT_EQ(esc.state, platform::TrapState::on);
}

TEST(SoloKeypadTest, EachDigitPutsACrossInItsCellAndTheComputerAnswersAfterItsPause) {
    for (int d = 1; d <= 9; ++d) {
        sim::Sim s;
        solo_test::start(s, {});
        s.keypad(d);
        s.settle();
        const int c = game::cell_of_digit(d);
        EXPECT_EQ(game::series().board.cell[static_cast<std::size_t>(c)], game::MARK_ONE) << d;
        EXPECT_EQ(count_of('X'), 1) << d;
        EXPECT_EQ(count_of('O'), 1) << d;
        EXPECT_EQ(screen_picture(s), board_picture()) << d;
        EXPECT_EQ(game::series().move_count, 2) << d;
        // The clock must have passed the pause by the time the reply is on the board. This is a
        // lower bound, so extra time spent elsewhere does not fail the test.
        EXPECT_GE(s.now(), game::COUNTED_PAUSE_MS) << d;
        EXPECT_EQ(arrow_on_screen(s), 'L') << d;
        EXPECT_TRUE(keys_live(15, 24)) << d;
    }
}

// An ignored digit must leave no trace: the pixels are the same, no reply comes, the count stays
// at the two marks already there, and the keys remain live so the human can choose again.
TEST(SoloKeypadTest, DigitsOnMarkedCellsAreIgnored) {
    for (const int d : {7, 5}) {  // the ring's cell, the cross's cell
        sim::Sim s;
        solo_test::start(s, {.board = "O.. .X. ..."});
        const platform::Surface before = s.screen();
        s.keypad(d);
        s.settle();
        EXPECT_TRUE(s.screen().pixels == before.pixels) << d;
        EXPECT_EQ(board_picture(), "O.. .X. ...") << d;
        EXPECT_EQ(game::series().move_count, 2) << d;
        EXPECT_EQ(arrow_on_screen(s), 'L') << d;
        EXPECT_TRUE(keys_live(15, 24)) << d;
    }
}

TEST(SoloKeypadTest, KeysPressedDuringTheComputersTurnAreNotActedOn) {
    sim::Sim s;
    solo_test::start(s, {});
    // The 5 is the move; the next three keys arrive 50, 60 and 70 ms later, while the computer is
    // still pausing. Digits 1 and 9 would be legal moves and Esc would open the question if their
    // traps were acted on.
    s.keypad(5);
    s.keypad(1, 50);
    s.esc(60);
    s.keypad(9, 70);
    s.settle();
    EXPECT_EQ(count_of('X'), 1);
    EXPECT_EQ(count_of('O'), 1);
    EXPECT_FALSE(solo_test::question_open(s));
    // They went to the keyboard queue, which no move reads.
    EXPECT_EQ(platform::keyboard_queue_length(), 3);
    EXPECT_TRUE(keys_live(15, 24));
    // Gives the program more time after the traps are live again, to show that the three queued
    // keys are not replayed as moves later.
    s.advance(1000);
    EXPECT_EQ(count_of('X'), 1);
}

TEST(SoloKeypadTest, EscInTheHumansTurnAsksAndNoResumesTheSameGame) {
    sim::Sim s;
    solo_test::start(s, {.board = "XO. .X. ..O"});
    s.esc();
    s.settle();
    ASSERT_TRUE(solo_test::question_open(s));
    EXPECT_EQ(s.text_at(13, 34, 15), "   GIVE UP  ?  ");
    // Digit 1 is the empty bottom left cell, so an open trap would show up as a fifth mark.
    s.keypad(1);  // no move while the box is open
    // Enter accepts the answer the box opens with, which is No. The same four marks come back and
    // it is still the human's turn, so the computer must not move on resuming.
    s.enter();
    s.settle();
    EXPECT_FALSE(solo_test::question_open(s));
    EXPECT_EQ(board_picture(), "XO. .X. ..O");
    EXPECT_EQ(screen_picture(s), "XO. .X. ..O");
    EXPECT_EQ(game::series().move_count, 4);
    EXPECT_EQ(arrow_on_screen(s), 'L');
    EXPECT_TRUE(keys_live(15, 24));
}

struct ChoiceCase {
    const char* name;
    const char* before;
    int human_digit;
    int level;
    const char* after;
    int score_two;
};

// After the cross at 9 in the middle row cases, a ring at 6 wins and a ring at 3 blocks the bottom
// row. Level 3 is expected to win and levels 0, 1, 2 and 4 to block, so the win does not extend to
// levels above 3.
TEST(ComputerPlayerTest, ChoicesByBoardAndLevel) {
    const ChoiceCase cases[] = {
        // Two crosses in the top row: blocked at keypad 9 whatever the draw.
        {"block top right, level 0", "X.. O.. ...", 8, 0, "XXO O.. ...", 0},
        {"block top right, level 1", "X.. O.. ...", 8, 1, "XXO O.. ...", 0},
        {"block top right, level 2", "X.. O.. ...", 8, 2, "XXO O.. ...", 0},
        {"block top right, level 3", "X.. O.. ...", 8, 3, "XXO O.. ...", 0},
        // Two threats (bottom row and left column): the later rule decides.
        {"double threat, level 0", "..O .O. X.X", 7, 0, "X.O OO. X.X", 0},
        {"double threat, level 3", "..O .O. X.X", 7, 3, "X.O OO. X.X", 0},
        // Two rings in the middle row: only level 3 takes the win.
        {"win at level 3", "... OO. XX.", 9, 3, "..X OOO XX.", 1},
        {"block at level 1", "... OO. XX.", 9, 1, "..X OO. XXO", 0},
        {"block at level 2", "... OO. XX.", 9, 2, "..X OO. XXO", 0},
        {"block at level 0", "... OO. XX.", 9, 0, "..X OO. XXO", 0},
        {"block at level 4", "... OO. XX.", 9, 4, "..X OO. XXO", 0},
    };
    for (const ChoiceCase& c : cases) {
        // Three times of day give the random draw different starting points; a forced reply has to
        // be the same under each of them.
        for (const std::int64_t time : {36'000'000LL, 50'123'450LL, 80'000'990LL}) {
            sim::Sim s({.time_of_day_ms = time});
            solo_test::start(s, {.level = c.level, .board = c.before});
            s.keypad(c.human_digit);
            s.settle();
            EXPECT_EQ(board_picture(), c.after) << c.name;
            EXPECT_EQ(screen_picture(s), c.after) << c.name;
            EXPECT_EQ(game::series().score_one, 0) << c.name;
            EXPECT_EQ(game::series().score_two, c.score_two) << c.name;
            const bool won = c.score_two > 0;
            EXPECT_EQ(s.text_at(3, 36, 7), won ? " 0 : 1 " : " 0 : 0 ") << c.name;
            EXPECT_EQ(s.text_at(28, 5, 33), won ? PROMPT : std::string(33, ' ')) << c.name;
            EXPECT_EQ(solo_test::stroke_on_board(s), won) << c.name;
            EXPECT_EQ(s.tones().size(), won ? 2u : 0u) << c.name;
            // keys_live is false as soon as one slot is not on, so for a won game this shows that
            // the keys are no longer all live, not that each one is off.
            EXPECT_EQ(keys_live(15, 24), !won) << c.name;
        }
    }
}

// Two open lines cannot both be blocked: the ring went to 4, so digit 2 completes the crosses at 1
// and 3. The stroke is looked for in the middle of cell 2, and its absence in the middle of cell
// 4.
TEST(ComputerPlayerTest, AfterTheDoubleThreatTheHumanCompletesTheBottomRow) {
    sim::Sim s;
    solo_test::start(s, {.level = 3, .board = "..O .O. X.X"});
    s.keypad(7);
    s.settle();
    ASSERT_EQ(board_picture(), "X.O OO. X.X");
    s.keypad(2);
    s.settle();
    EXPECT_EQ(board_picture(), "X.O OO. XXX");
    EXPECT_EQ(game::series().score_one, 1);
    EXPECT_EQ(s.text_at(3, 36, 7), " 1 : 0 ");
    EXPECT_EQ(s.pixel(310, 370), 6);  // the bottom row's stroke
    EXPECT_EQ(s.pixel(190, 250), 0);  // and no other
}

struct EndCase {
    const char* name;
    const char* before;
    int human_digit;
    const char* after;
    bool won;
};

// The second case fills the board and completes a line with the same cross, so it must count as a
// win and not as a draw. Starting at score 2 tells an increment (3) from a plain set to 1. The
// move count is back at 0 although the finished board is still shown.
TEST(ComputerPlayerTest, AWinningOrFillingCrossEndsTheGameWithoutAReply) {
    const EndCase cases[] = {
        {"fourth cross completes the top row", "XX. OO. ..O", 9, "XXX OO. ..O", true},
        {"ninth mark completes the bottom row", "OXO XOO XX.", 3, "OXO XOO XXX", true},
        {"fifth cross fills the board", "XOX XOO OX.", 3, "XOX XOO OXX", false},
    };
    for (const EndCase& c : cases) {
        sim::Sim s;
        // At level 3 the computer would take the middle row if it moved.
        solo_test::start(s, {.level = 3, .board = c.before, .score_one = 2});
        s.keypad(c.human_digit);
        s.settle();
        EXPECT_EQ(board_picture(), c.after) << c.name;
        EXPECT_EQ(screen_picture(s), c.after) << c.name;
        EXPECT_EQ(game::series().score_one, c.won ? 3 : 2) << c.name;
        EXPECT_EQ(game::series().score_two, 0) << c.name;
        EXPECT_EQ(s.text_at(3, 36, 7), c.won ? " 3 : 0 " : " 2 : 0 ") << c.name;
        EXPECT_EQ(solo_test::stroke_on_board(s), c.won) << c.name;
        EXPECT_EQ(s.tones().size(), c.won ? 2u : 0u) << c.name;
        EXPECT_EQ(s.text_at(28, 5, 33), PROMPT) << c.name;
        EXPECT_EQ(s.text_colour_at(28, 5), 10) << c.name;
        EXPECT_TRUE(solo_test::keys_off(15, 24)) << c.name;
        EXPECT_EQ(game::series().move_count, 0) << c.name;
    }
}

struct ContinueCase {
    const char* name;
    bool won;
};

TEST(SoloGameOverTest, SpaceStartsTheNextGameWithTheScoresKept) {
    for (const bool won : {true, false}) {
        sim::Sim s;
        solo_test::start(s, {.board = won ? "XX. OO. ..O" : "XOX XOO OX.", .score_one = 2, .score_two = 1});
        s.keypad(won ? 9 : 3);
        // Typed during the announcement, or with the last move of a drawn
        // game: dropped by the prompt.
        s.space(won ? game::COUNTED_PAUSE_MS / 2 : 0);
        s.settle();
        ASSERT_EQ(s.text_at(28, 5, 33), PROMPT) << won;
        // This second Space is the one that counts: the prompt was still showing after the early
        // one, so a key typed ahead cannot skip it.
        s.space();
        s.settle();
        EXPECT_EQ(board_picture(), "... ... ...") << won;
        EXPECT_EQ(screen_picture(s), "... ... ...") << won;
        EXPECT_FALSE(solo_test::stroke_on_board(s)) << won;
        EXPECT_EQ(s.text_at(28, 5, 33), std::string(33, ' ')) << won;
        EXPECT_EQ(s.text_at(3, 36, 7), won ? " 3 : 1 " : " 2 : 1 ") << won;
        EXPECT_EQ(s.text_at(12, 5, 12), "with num pad") << won;
        EXPECT_EQ(game::series().move_count, 0) << won;
        EXPECT_EQ(arrow_on_screen(s), 'L') << won;
        EXPECT_TRUE(keys_live(15, 24)) << won;
        // The human opens the next game.
        s.keypad(5);
        s.settle();
        EXPECT_EQ(count_of('X'), 1) << won;
        EXPECT_EQ(count_of('O'), 1) << won;
    }
}

TEST(SoloGameOverTest, TheRightButtonContinuesTheLeftDoesNot) {
    sim::Sim s;
    solo_test::start(s, {.board = "XX. OO. ..O"});
    s.keypad(9);
    s.settle();
    s.click(300, 300, 0);
    s.settle();
    EXPECT_EQ(s.text_at(28, 5, 33), PROMPT);
    // Press and release are separated by a settle so that the program runs while the button is
    // down.
    s.press(1, 300, 300);
    s.settle();
    s.release(1, 300, 300, 20);
    s.settle();
    EXPECT_EQ(board_picture(), "... ... ...");
    EXPECT_EQ(s.text_at(28, 5, 33), std::string(33, ' '));
    EXPECT_TRUE(keys_live(15, 24));
}

// The marker has to be set after the Sim is built, because building it resets the program state.
// For a keypad game start leaves the marker alone, so the program itself must replace it;
// otherwise the computer's reply could lead back into mouse play, with the digit keys off and the
// pointer showing.
TEST(SoloKeypadTest, AKeypadSeriesAfterAMouseSeriesStaysOnTheKeypad) {
    sim::Sim s;
    // What an earlier mouse series of the same run leaves behind.
    solo::solo_state().control_marker = game::MOUSE_RECORD;
    solo_test::start(s, {});
    s.keypad(5);
    s.settle();
    EXPECT_EQ(count_of('O'), 1);
    EXPECT_TRUE(keys_live(15, 24));
    EXPECT_FALSE(platform::pointer_shown());
}

}  // namespace
