/*
 * Checks how a completed line is announced: the brown stroke through it, a counted pause during
 * which key handlers still run, the score printed again, and two tones. Every test builds its own
 * simulated machine, draws the game frame first and then calls the announcement, which returns
 * before the test looks at the screen. What happens in the middle is caught by a handler bound to
 * a user key, which copies the state into a global that the test reads afterwards.
 */
#include "game/announce.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "game/game_test_support.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "support/sim.hpp"

namespace {

using game::WinLine;
using game_test::add_segment;
using game_test::Pixel;

// Scans the whole 640 x 480 screen, so a brown pixel far from the stroke also fails the
// comparison. This relies on the game frame itself drawing nothing in colour 6.
std::set<Pixel> brown_pixels(const sim::Sim& s) {
    std::set<Pixel> out;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (s.pixel(x, y) == 6) out.insert({x, y});
        }
    }
    return out;
}

// What a handler run in the middle of the announcement saw.
struct Probe {
    // Tells a handler that ran from one that did not, which matters because some other defaults,
    // such as tones at 0, equal the values a test expects.
    int runs = 0;
    std::string score_line;
    bool stroke_drawn = false;
    // Starts as true so that a test expecting a hidden pointer fails if the handler never ran.
    bool pointer_shown = true;
    std::size_t tones = 0;
    const sim::Sim* sim = nullptr;
};
// Global because the bound handler takes no arguments and has no other way to hand its findings
// back.
Probe probe;

// Runs inside the announcement, so it only copies state and leaves the checks to the test. The
// pixel at 150, 130 is the left end of the top row's stroke, so stroke_drawn means something only
// when that row is announced.
void take_probe() {
    ++probe.runs;
    probe.score_line = probe.sim->text_at(3, 36, 7);
    probe.stroke_drawn = probe.sim->pixel(150, 130) == 6;
    probe.pointer_shown = platform::pointer_shown();
    probe.tones = probe.sim->tones().size();
}

// A user key the game never uses, pressed during the pause.
constexpr int PROBE_KEY = 25;
// The probe is reset before its sim pointer is set, as the reset would wipe the pointer that the
// handler follows. The delay has to fall within the announcement's pause, or the key is not
// handled while it runs.
void arm_probe(sim::Sim& s, platform::Millis delay) {
    probe = Probe{};
    probe.sim = &s;
    platform::define_user_key(PROBE_KEY, 0, sim::scan::A);
    platform::bind_user_key(PROBE_KEY, take_probe);
    platform::enable_user_key(PROBE_KEY);
    s.key(sim::scan::A, false, 0, delay);
}

// Each segment is x1, y1, x2, y2.
struct StrokeCase {
    WinLine line;
    int segments[7][4];
};

// A stroke has a long middle line, two side lines and four short joins at its ends. Rows run at
// the cell centres y 130, 250 and 370, columns at x 190, 310 and 430, and both stop 20 pixels
// inside the outline. Their side lines lie 10 pixels off and are 10 shorter at each end: for the
// top row, 150 to 470 at y 130 goes with 160 to 460 at y 120 and 140. The diagonals use steps of
// 20 instead.
constexpr StrokeCase STROKES[] = {
    {game::TOP_ROW,
     {{150, 130, 470, 130}, {160, 120, 460, 120}, {160, 140, 460, 140}, {150, 130, 160, 120}, {150, 130, 160, 140},
      {470, 130, 460, 120}, {470, 130, 460, 140}}},
    {game::MIDDLE_ROW,
     {{150, 250, 470, 250}, {160, 240, 460, 240}, {160, 260, 460, 260}, {150, 250, 160, 240}, {150, 250, 160, 260},
      {470, 250, 460, 240}, {470, 250, 460, 260}}},
    {game::BOTTOM_ROW,
     {{150, 370, 470, 370}, {160, 360, 460, 360}, {160, 380, 460, 380}, {150, 370, 160, 360}, {150, 370, 160, 380},
      {470, 370, 460, 360}, {470, 370, 460, 380}}},
    {game::LEFT_COLUMN,
     {{190, 90, 190, 410}, {180, 100, 180, 400}, {200, 100, 200, 400}, {190, 90, 180, 100}, {190, 90, 200, 100},
      {190, 410, 180, 400}, {190, 410, 200, 400}}},
    {game::MIDDLE_COLUMN,
     {{310, 90, 310, 410}, {300, 100, 300, 400}, {320, 100, 320, 400}, {310, 90, 300, 100}, {310, 90, 320, 100},
      {310, 410, 300, 400}, {310, 410, 320, 400}}},
    {game::RIGHT_COLUMN,
     {{430, 90, 430, 410}, {420, 100, 420, 400}, {440, 100, 440, 400}, {430, 90, 420, 100}, {430, 90, 440, 100},
      {430, 410, 420, 400}, {430, 410, 440, 400}}},
    {game::FALLING_DIAGONAL,
     {{150, 90, 470, 410}, {170, 90, 470, 390}, {150, 110, 450, 410}, {150, 90, 170, 90}, {150, 90, 150, 110},
      {470, 410, 470, 390}, {470, 410, 450, 410}}},
    {game::RISING_DIAGONAL,
     {{150, 410, 470, 90}, {150, 390, 450, 90}, {170, 410, 470, 110}, {150, 410, 150, 390}, {150, 410, 170, 410},
      {470, 90, 450, 90}, {470, 90, 470, 110}}},
};

// A new machine per case keeps the strokes of earlier cases out of the pixel set. Comparing sets
// lets segments share end points without counting those twice.
TEST(AnnounceTest, EachLineIsStruckThroughWithItsSevenBrownLines) {
    for (const StrokeCase& c : STROKES) {
        sim::Sim s;
        game::draw_game_frame(game::Mode::two_player);
        game::announce_win_line(c.line);
        std::set<Pixel> expected;
        for (const auto& l : c.segments) add_segment(expected, l[0], l[1], l[2], l[3]);
        EXPECT_EQ(brown_pixels(s), expected) << "line " << static_cast<int>(c.line);
        EXPECT_EQ(platform::current_colour(), 10);
    }
}

// The score is printed as 2 and then raised to 3 without printing. The probe, halfway through the
// pause, must therefore still read 2, while the screen shows 3 after the return.
TEST(AnnounceTest, ScoreLineIsPrintedAgainAfterThePauseWhileEventsAreDelivered) {
    sim::Sim s;
    game::draw_game_frame(game::Mode::two_player);
    game::series().score_one = 2;
    game::print_score_line();
    game::series().score_one = 3;
    arm_probe(s, game::COUNTED_PAUSE_MS / 2);
    const platform::Millis start = s.now();
    game::announce_win_line(game::TOP_ROW);

    EXPECT_EQ(probe.runs, 1);
    EXPECT_TRUE(probe.stroke_drawn);
    EXPECT_EQ(probe.score_line, " 2 : 0 ");
    EXPECT_FALSE(probe.pointer_shown);
    EXPECT_EQ(probe.tones, 0u);
    EXPECT_EQ(s.text_at(3, 36, 7), " 3 : 0 ");
    // Column 36 holds the leading blank, so the colour is read at 37, where the digit stands.
    EXPECT_EQ(s.text_colour_at(3, 37), 10);
    ASSERT_FALSE(s.tones().empty());
    EXPECT_GE(s.tones().front().start - start, game::COUNTED_PAUSE_MS);
}

// The second tone may not overlap the first, but the announcement does not wait for the second to
// end: on return the clock is still before its start plus 110 ms.
TEST(AnnounceTest, TwoTonesOneAfterTheOtherAndTheSecondStillSoundingOnReturn) {
    sim::Sim s;
    game::draw_game_frame(game::Mode::two_player);
    game::announce_win_line(game::RISING_DIAGONAL);
    const auto& tones = s.tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].frequency_hz, 870);
    EXPECT_EQ(tones[0].duration, 165);  // 3 ticks of 1/18.2 s
    EXPECT_EQ(tones[1].frequency_hz, 570);
    EXPECT_EQ(tones[1].duration, 110);  // 2 ticks
    EXPECT_GE(tones[1].start, tones[0].start + tones[0].duration);
    EXPECT_LT(s.now(), tones[1].start + tones[1].duration);
}

// The pointer is hidden during the announcement and then put back as it was found, so one that was
// hidden beforehand must not appear.
TEST(AnnounceTest, PointerIsShownAgainAfterwards) {
    for (const bool shown : {true, false}) {
        sim::Sim s;
        game::draw_game_frame(game::Mode::two_player);
        auto& regs = platform::mouse_registers();
        if (shown) {
            // Function 1 of the mouse interface shows the pointer.
            regs.ax = 1;
            platform::mouse_call(regs);
        }
        arm_probe(s, 10);
        game::announce_win_line(game::LEFT_COLUMN);
        EXPECT_FALSE(probe.pointer_shown);
        EXPECT_EQ(platform::pointer_shown(), shown);
        EXPECT_EQ(s.host_pointer_visible(), shown);
    }
}

// How the game goes on is its caller's business: one-player play goes on to
// the continue prompt after the announcement returns, two-player play scores
// first.  The announcement itself decides nothing by the mode.
TEST(AnnounceTest, ReturnsToItsCallerInEitherMode) {
    // The count of 5 matches the three crosses and two rings on the board, and both must survive
    // the call. The 33 blanks cover the place of the continue prompt, which the announcement must
    // leave to its caller.
    for (const bool one_player : {true, false}) {
        sim::Sim s;
        game::series().mode_marker = one_player;
        game::series().move_count = 5;
        game_test::set_board("XXX OO. ...");
        game::draw_game_frame(one_player ? game::Mode::one_player : game::Mode::two_player);
        game::announce_win_line(game::TOP_ROW);
        EXPECT_EQ(s.text_at(28, 5, 33), std::string(33, ' ')) << one_player;
        EXPECT_EQ(s.tones().size(), 2u) << one_player;
        EXPECT_EQ(game::series().move_count, 5) << one_player;
        EXPECT_EQ(game_test::board_picture(), "XXX OO. ...") << one_player;
    }
}

}  // namespace
