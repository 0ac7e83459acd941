/*
 * Checks the wait for the player after a game and the two-player ending built around it. The code
 * under test blocks, so it runs as a step started on the simulated machine, while the test feeds
 * keys and buttons and settles the machine before looking. A file-level flag set after the
 * blocking call tells whether it has returned. The flag has to be cleared before each start, or a
 * result from an earlier case would count.
 */
#include "game/game_over.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "game/game_test_support.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "support/sim.hpp"

namespace {

using sim::scan::A;
using sim::scan::ENTER;
using sim::scan::SPACE;

// At file level because the step is a plain function that captures nothing.
bool wait_returned = false;

// Lets keys typed before it arrive, then waits for the player.
void wait_step() {
    platform::pause_with_events(1);
    // Cleared after the short pause and just before the wait, so that a later change can only come
    // from the wait itself. The flag below is set before idling, as the tests read it while the
    // step idles.
    platform::surface().changed = false;
    game::wait_for_continue();
    wait_returned = true;
    game_test::idle_forever();
}

// typed_before is pressed before the step starts and so is already waiting when the wait begins.
struct KeyCase {
    const char* name;
    std::vector<std::uint8_t> typed_before;
    bool ends_at_once;
};

// Up to four waiting keys are thrown away unread, so a space among them does not count. With A,
// SPACE, A, A, A, SPACE the first four go, the fifth is read and ignored, and the sixth ends the
// wait. The queue must be empty in each case, whether the wait ended or not.
TEST(WaitForContinueTest, TheFirstFourWaitingKeysAreDropped) {
    const KeyCase cases[] = {
        {"nothing typed", {}, false},
        {"a space among the first four", {SPACE}, false},
        {"space fourth", {A, A, A, SPACE}, false},
        {"space fifth", {A, A, A, A, SPACE}, true},
        {"space second and sixth", {A, SPACE, A, A, A, SPACE}, true},
        {"five other keys", {A, ENTER, A, A, A}, false},
    };
    for (const KeyCase& c : cases) {
        sim::Sim s;
        wait_returned = false;
        for (const std::uint8_t k : c.typed_before) s.key(k);
        s.start(wait_step);
        EXPECT_EQ(wait_returned, c.ends_at_once) << c.name;
        EXPECT_EQ(platform::keyboard_queue_length(), 0) << c.name;
        // A fresh space proves that the step was still waiting and not stuck.
        if (!c.ends_at_once) {
            s.space();
            s.settle();
            EXPECT_TRUE(wait_returned) << c.name;
        }
    }
}

// Settling after each key lets the wait consume it before the next one comes. The closing space
// shows that the ignored keys did not disturb the wait.
TEST(WaitForContinueTest, OtherKeysAreSwallowedAndNothingIsDrawn) {
    sim::Sim s;
    wait_returned = false;
    s.start(wait_step);
    for (const std::uint8_t k : {A, ENTER, sim::scan::ESC}) {
        s.key(k);
        s.settle();
    }
    s.keypad(5);
    s.grey_left();
    s.settle();
    EXPECT_FALSE(wait_returned);
    EXPECT_EQ(platform::keyboard_queue_length(), 0);
    EXPECT_FALSE(platform::surface().changed);
    s.space();
    s.settle();
    EXPECT_TRUE(wait_returned);
}

struct ButtonCase {
    const char* name;
    std::vector<int> held;  // 0 left, 1 right, 2 middle
    bool ends;
};

// The result is checked again after the release, so that letting go of the left button does not
// count as an answer either.
TEST(WaitForContinueTest, RightOrMiddleButtonHeldEndsTheWaitLeftAloneDoesNot) {
    const ButtonCase cases[] = {
        {"left", {0}, false},
        {"right", {1}, true},
        {"middle", {2}, true},
        {"left and right", {0, 1}, true},
        {"left and middle", {0, 2}, true},
    };
    for (const ButtonCase& c : cases) {
        sim::Sim s;
        wait_returned = false;
        s.start(wait_step);
        for (const int b : c.held) s.press(b, 300, 300);
        s.settle();
        EXPECT_EQ(wait_returned, c.ends) << c.name;
        for (const int b : c.held) s.release(b, 300, 300, 10);
        s.settle();
        EXPECT_EQ(wait_returned, c.ends) << c.name << ", after the release";
    }
}

TEST(WaitForContinueTest, LeftClicksDoNotEndTheWait) {
    sim::Sim s;
    wait_returned = false;
    s.start(wait_step);
    for (int i = 0; i < 3; ++i) {
        s.click(200 + i, 200, 0, 20);
        s.settle();
    }
    EXPECT_FALSE(wait_returned);
    // Button 1 is the right one; it ends the wait, which shows that the clicks had left it
    // running.
    s.press(1, 10, 10);
    s.settle();
    EXPECT_TRUE(wait_returned);
}

bool duo_over_returned = false;

// The marks stay on the board while the prompt waits and are cleared only after the space. The
// started step is a lambda without captures, turned into a plain function pointer by the plus
// sign, hence the flag outside it.
TEST(DuoGameOverTest, PromptWithPointerShownThenClearedBoardAndPointerHiddenAgain) {
    sim::Sim s;
    duo_over_returned = false;
    game_test::set_board("XXX OO. O..");
    s.start(+[] {
        game::draw_game_frame(game::Mode::two_player);
        // Switched on beforehand so that finding 15 to 23 off at the prompt is the work of the
        // ending, while 24 must be left on.
        for (int n = 15; n <= 24; ++n) platform::enable_user_key(n);
        game::duo_game_over();
        duo_over_returned = true;
        game_test::idle_forever();
    });
    // Waiting at the prompt.
    EXPECT_FALSE(duo_over_returned);
    EXPECT_EQ(s.text_at(28, 5, 33), "PRESS SPACE BAR TO CONTINUE . . .");
    EXPECT_EQ(s.text_colour_at(28, 5), 10);
    EXPECT_TRUE(platform::pointer_shown());
    for (int n = 15; n <= 23; ++n) EXPECT_EQ(platform::user_key(n).state, platform::TrapState::off) << n;
    EXPECT_EQ(platform::user_key(24).state, platform::TrapState::on);
    EXPECT_EQ(game_test::board_picture(), "XXX OO. O..");

    s.space();
    s.settle();
    EXPECT_TRUE(duo_over_returned);
    EXPECT_EQ(game_test::board_picture(), "... ... ...");
    EXPECT_FALSE(platform::pointer_shown());
    // The visible state alone would not show a surplus hide: that would leave the counter at -2,
    // and a single show later would not bring the pointer back.
    EXPECT_EQ(platform::pointer_counter(), -1);
}

}  // namespace
