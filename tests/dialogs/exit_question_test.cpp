// The exit question: its box over the title screen, Yes to the farewell
// screen, No back to a fresh title screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialogs.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "shell/scene.hpp"
#include "shell/shell.hpp"
#include "support/sim.hpp"

namespace {

using namespace scene;
using namespace platform;

// Drives the exit question from the title screen and checks what each answer leaves behind. SetUp
// starts a simulated program and opens the box by keys, and each test then feeds further keys or
// clicks through play and reads back pixels, text, pointer and series state. The fixture is built
// anew for each test, so no test inherits another's screen. The tests rely on SetUp leaving the
// box open with No framed.
class ExitQuestion : public testing::Test {
protected:
    void SetUp() override {
        sim.start(shell::shell_restart);
        // A fresh title screen frames item 1, so a single Up wraps round to EXIT GAME and Return
        // opens its question.
        play(sim, {"key Up", "key Return"});
        // A fatal failure here makes gtest skip the test body, so no test runs against the wrong
        // screen.
        ASSERT_EQ(box_state(EXIT_TITLE), Box::no_framed);
    }
    sim::Sim sim;
};

TEST_F(ExitQuestion, BoxIsDrawnOverTheTitleScreen) {
    struct Probe {
        const char* what;
        int x, y, colour;
    };
    // The probes sit in pairs on either side of each edge. The box spans x 200 to 440 and y 180 to
    // 280: at the left, 199 is outside, 200 to 202 is the outer band, 203 to 205 the inner band
    // and 206 the field. A shift of one pixel therefore fails at least one probe.
    const std::vector<Probe> probes = {
        {"title screen band still there", 0, 0, DARK_GREY},
        {"panel rim still there", 165, 200, LIGHT_BLUE},
        {"panel field just outside the box", 199, 179, BLACK},
        {"panel field just outside the box, bottom right", 441, 281, BLACK},
        {"outer band top left", 200, 180, LIGHT_GREY},
        {"outer band inner edge", 202, 182, LIGHT_GREY},
        {"outer band bottom right", 440, 280, LIGHT_GREY},
        {"outer band right inner edge", 438, 230, LIGHT_GREY},
        {"inner band top left", 203, 183, DARK_GREY},
        {"inner band inner edge", 205, 185, DARK_GREY},
        {"inner band bottom right", 437, 277, DARK_GREY},
        {"field top left", 206, 186, BLACK},
        {"field bottom right", 434, 274, BLACK},
        {"field where item 1's frame was", 250, 190, BLACK},
        {"EXIT GAME's frame still below the box", 250, 288, LIGHT_RED},
        {"item 1's frame erased", 250, 172, BLACK},
        {"No frame", 320, 235, CYAN},
        {"No frame bottom right", 385, 259, CYAN},
        {"no Yes frame", 250, 235, BLACK},
        {"no Yes frame bottom right", 315, 259, BLACK},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(sim.pixel(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
    }
    // Rows and columns count from 1, and the last argument is the length in cells.
    EXPECT_EQ(sim.text_at(13, 34, 15), EXIT_TITLE);
    EXPECT_EQ(sim.text_colour_at(13, 36), WHITE);
    // Row 16 lies within the button height; column 35 falls in the Yes label and column 44 in the
    // No label.
    EXPECT_EQ(sim.text_colour_at(16, 35), CYAN);
    EXPECT_EQ(sim.text_colour_at(16, 44), CYAN);
    EXPECT_TRUE(sim.host_pointer_visible());
}

TEST_F(ExitQuestion, NoByEnterGivesAFreshTitleScreen) {
    play(sim, {"key Return"});
    ASSERT_TRUE(menu_showing(sim));
    // Item 1 is framed again although EXIT GAME was chosen last: the menu starts afresh and does
    // not remember.
    EXPECT_EQ(framed_items(), std::vector<int>{1});
    EXPECT_EQ(sim.pixel(201, 181), BLACK) << "the box is gone";
    EXPECT_TRUE(sim.host_pointer_visible());
    // The menu works as before.
    play(sim, {"key Down"});
    EXPECT_EQ(framed_items(), std::vector<int>{2});
}

TEST_F(ExitQuestion, NoByAClickBringsTheMenuBackWithTheItemUnderIt) {
    // The first press only selects, so No needs a second one to answer.
    play(sim, {"click 350 245", "click 350 245"});
    ASSERT_TRUE(menu_showing(sim));
    // The menu takes its item from the last press position, here item 3, where No by Enter gives
    // item 1.
    EXPECT_EQ(shell::shell_state().selected_item, 3);
    EXPECT_EQ(framed_items(), std::vector<int>{3});
    // Enter now hands over to the control-setup program, which is missing.
    play(sim, {"key Return"});
    EXPECT_FALSE(menu_showing(sim));
    EXPECT_NE(row_with("File not found"), 0);
}

TEST_F(ExitQuestion, NoStartsANewSeries) {
    // The scores are set directly, without playing games; both are nonzero so that a missed reset
    // shows.
    game::series().score_one = 5;
    game::series().score_two = 2;
    play(sim, {"key Return"});
    ASSERT_TRUE(menu_showing(sim));
    EXPECT_EQ(game::series().score_one, 0);
    EXPECT_EQ(game::series().score_two, 0);
}

TEST_F(ExitQuestion, YesShowsOnlyTheCyanCreditLine) {
    play(sim, {"key Left", "key Return"});
    ASSERT_FALSE(sim.ended());
    EXPECT_EQ(sim.text_at(3, 11, static_cast<int>(CREDIT.size())), CREDIT);
    for (int i = 0; i < static_cast<int>(CREDIT.size()); ++i) {
        // A blank cell has no lit pixels from which to read a colour.
        if (CREDIT[static_cast<std::size_t>(i)] == ' ') continue;
        EXPECT_EQ(sim.text_colour_at(3, 11 + i), CYAN) << "cell " << i;
    }
    // Everything else is black.
    const int text_left = 10 * CELL_WIDTH;
    // The right edge is inclusive, hence the minus one; column 11 starts after 10 cells.
    const int text_right = text_left + static_cast<int>(CREDIT.size()) * CELL_WIDTH - 1;
    // Stray pixels are counted so that a bad screen gives one failure, not one per pixel.
    int stray = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool in_line = y >= 2 * CELL_HEIGHT && y < 3 * CELL_HEIGHT && x >= text_left && x <= text_right;
            if (!in_line && sim.pixel(x, y) != BLACK) ++stray;
        }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_FALSE(sim.host_pointer_visible());
    EXPECT_FALSE(pointer_shown());
}

TEST_F(ExitQuestion, YesByTwoPressesEndsOnSpace) {
    play(sim, {CLICK_YES, CLICK_YES});
    ASSERT_EQ(sim.text_at(3, 11, static_cast<int>(CREDIT.size())), CREDIT);
    // The farewell screen waits for a key, so the program must still be running here.
    ASSERT_FALSE(sim.ended());
    play(sim, {"key space"});
    EXPECT_TRUE(sim.ended());
    EXPECT_EQ(sim.exit_status(), 0);
    // Ending must be a plain exit, with no other program started in its place.
    EXPECT_FALSE(sim.handed_over_to().has_value());
}

}  // namespace
