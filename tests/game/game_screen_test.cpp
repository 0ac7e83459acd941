/*
 * Checks what the game screen draws and remembers, pixel by pixel on a simulated display: frame
 * and grid, labels, score line, mark icons, marks in cells and turn arrows. Drawing the frame
 * comes first in most tests, because it also captures the two icons that are later pasted as
 * marks. Marks are combined with the screen by exclusive or, so drawing one twice removes it,
 * whereas an arrow can be drawn over itself. The lists of pending marks and the board snapshot are
 * kept in one shared screen object, indexed by keypad digit.
 */
#include "game/game_screen.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/board.hpp"
#include "game/game_test_support.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "support/sim.hpp"

namespace {

using game::MARK_ONE;
using game::MARK_TWO;
using game::Mode;
using game_test::arrow_on_screen;
using game_test::mark_on_screen;
using game_test::paste_point;
using game_test::screen_picture;

using game_test::add_segment;
using game_test::Pixel;

// Both corners of the rectangle are included. A set makes the result independent of scan order and
// lets it be compared with expected segments.
std::set<Pixel> pixels_of_colour(const sim::Sim& s, int colour, int x1, int y1, int x2, int y2) {
    std::set<Pixel> out;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (s.pixel(x, y) == colour) out.insert({x, y});
        }
    }
    return out;
}

// Counts the pixels in the rectangle, corners included, that have none of the listed colours. Used
// beside pixels_of_colour, it catches a stray pixel in a colour nobody asked about.
int pixels_not_of(const sim::Sim& s, std::initializer_list<int> colours, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            bool listed = false;
            for (const int c : colours) listed = listed || s.pixel(x, y) == c;
            n += !listed;
        }
    }
    return n;
}

// The test framework builds a new fixture, and with it a new machine, for each test; cases looped
// within one test share the machine and redraw the frame where they need a fresh screen.
class GameScreenTest : public ::testing::Test {
protected:
    sim::Sim sim;
};

// The row at y 200 and the column at x 320 both pass through open cells beside the grid lines. The
// stretches between the listed bands are left to the grid checks further down.
TEST_F(GameScreenTest, FrameBandsAndBoardGrid) {
    game::draw_game_frame(Mode::one_player);
    struct Band {
        // Both ends belong to the band, so 0 to 4 is five pixels wide.
        int from, to, colour;
    };
    // Across the middle of the screen, left to right, and down its middle.
    const Band across[] = {{0, 4, 8}, {5, 19, 7}, {20, 24, 14}, {25, 44, 0}, {596, 615, 0},
                           {616, 620, 14}, {621, 635, 7}, {636, 639, 8}};
    for (const Band& b : across) {
        for (int x = b.from; x <= b.to; ++x) ASSERT_EQ(sim.pixel(x, 200), b.colour) << "x " << x;
    }
    const Band down[] = {{0, 4, 8}, {5, 19, 7}, {20, 24, 14}, {25, 31, 0}, {440, 455, 0},
                         {456, 460, 14}, {461, 475, 7}, {476, 479, 8}};
    for (const Band& b : down) {
        for (int y = b.from; y <= b.to; ++y) ASSERT_EQ(sim.pixel(320, y), b.colour) << "y " << y;
    }

    // The lines lie 120 pixels apart, from 70 to 430 down and from 130 to 490 across, and the
    // outline's corners belong to them.
    for (const int y : {70, 190, 310, 430}) {
        for (int x = 130; x <= 490; ++x) ASSERT_EQ(sim.pixel(x, y), 3) << x << "," << y;
    }
    for (const int x : {130, 250, 370, 490}) {
        for (int y = 70; y <= 430; ++y) ASSERT_EQ(sim.pixel(x, y), 3) << x << "," << y;
    }
    // Nothing else on the board: the nine cells are black inside, and the
    // grid does not reach past the outline.
    int stray = 0;
    // Starts one pixel inside the outline. Misses are counted instead of asserted one by one, so a
    // wrong board gives one failure and not thousands.
    for (int y = 71; y <= 429; ++y) {
        for (int x = 131; x <= 489; ++x) {
            const bool on_grid = x == 250 || x == 370 || y == 190 || y == 310;
            stray += sim.pixel(x, y) != (on_grid ? 3 : 0);
        }
    }
    EXPECT_EQ(stray, 0);
    // Each of these points lies one pixel outside the outline, where a line drawn too long would
    // show.
    for (const Pixel& p : {Pixel{129, 70}, Pixel{491, 70}, Pixel{130, 69}, Pixel{250, 431}, Pixel{491, 310}}) {
        EXPECT_EQ(sim.pixel(p.first, p.second), 0) << p.first << "," << p.second;
    }
    EXPECT_EQ(screen_picture(sim), "... ... ...");
    EXPECT_EQ(arrow_on_screen(sim), '-');
}

// cell uses the board's own numbering, which runs down the columns, not keypad digits.
struct PressCase {
    const char* where;
    int x, y;
    int cell;  // 0: no cell
};

// A cell is open from one pixel after a line to one pixel before the next: 131 to 249 across is
// the first column, and 250 is already the grid. The point 430, 130 lies in the third column and
// first row, which makes 2 * 3 + 1 = 7.
const PressCase PRESS_CASES[] = {
    {"top left corner inside", 131, 71, 1},
    {"top left cell's last pixel", 249, 189, 1},
    {"centre", 310, 250, 5},
    {"bottom right corner inside", 489, 429, 9},
    {"top row, right column", 430, 130, 7},
    {"bottom row, left column", 190, 370, 3},
    {"on the outline's left edge", 130, 250, 0},
    {"on the outline's bottom edge", 310, 430, 0},
    {"on the first vertical grid line", 250, 130, 0},
    {"on the second horizontal grid line", 190, 310, 0},
    {"where two grid lines cross", 370, 190, 0},
    {"left of the board", 129, 250, 0},
    {"below the board", 310, 431, 0},
    {"far off", 5, 5, 0},
};

TEST_F(GameScreenTest, APressBelongsToTheCellWhoseOpenAreaHoldsIt) {
    for (const PressCase& c : PRESS_CASES) EXPECT_EQ(game::cell_at(c.x, c.y), c.cell) << c.where;
}

// Ties the drawing to the hit test, so that moving one without the other fails. It needs a frame
// without marks, and nothing else inside the outline may be cyan. The final count fixes the size:
// 361 * 361 pixels less 2872 on the lines leaves 127449.
TEST_F(GameScreenTest, EveryPixelOfTheDrawnGridBelongsToNoCell) {
    game::draw_game_frame(Mode::two_player);
    int open = 0;
    for (int y = game::BOARD_TOP; y <= game::BOARD_BOTTOM; ++y) {
        for (int x = game::BOARD_LEFT; x <= game::BOARD_RIGHT; ++x) {
            const bool line = sim.pixel(x, y) == platform::CYAN;
            ASSERT_EQ(game::cell_at(x, y) == 0, line) << x << ", " << y;
            open += !line;
        }
    }
    // Nine open areas of 119 x 119 pixels.
    EXPECT_EQ(open, 9 * 119 * 119);
}

// The fourteen are two diagonals, eight short strokes of 5 pixels at the tips, and four lines
// beside the diagonals that join those strokes. The area searched reaches 5 pixels beyond the icon
// on each side, so an overshoot is seen.
TEST_F(GameScreenTest, CrossIconIsItsFourteenLinesAndNothingElse) {
    game::draw_game_frame(Mode::two_player);
    const int lines[14][4] = {
        {45, 75, 105, 135}, {105, 75, 45, 135}, {45, 75, 50, 75},   {45, 75, 45, 80},   {105, 135, 105, 130},
        {105, 135, 100, 135}, {105, 75, 105, 80}, {105, 75, 100, 75}, {45, 135, 45, 130}, {45, 135, 50, 135},
        {50, 75, 105, 130}, {45, 80, 100, 135}, {105, 80, 50, 135}, {100, 75, 45, 130},
    };
    std::set<Pixel> expected;
    for (const auto& l : lines) add_segment(expected, l[0], l[1], l[2], l[3]);
    EXPECT_EQ(pixels_of_colour(sim, 5, 40, 70, 110, 140), expected);
    EXPECT_EQ(pixels_not_of(sim, {0, 5}, 40, 70, 110, 140), 0);
}

// Both ellipses are centred on 560, 105, which puts the tips at 560 - 27 = 533 and 560 - 30 = 530
// on the left, and at 75 and 78 on top.
TEST_F(GameScreenTest, RingIconIsTwoEllipsesAroundOneCentre) {
    game::draw_game_frame(Mode::one_player);
    // Upright ellipse: 27 across, 30 down; flat one: 30 across, 27 down.
    for (const Pixel& p : {Pixel{560, 75}, Pixel{560, 135}, Pixel{533, 105}, Pixel{587, 105}, Pixel{530, 105},
                          Pixel{590, 105}, Pixel{560, 78}, Pixel{560, 132}}) {
        EXPECT_EQ(sim.pixel(p.first, p.second), 10) << p.first << "," << p.second;
    }
    // The centre, points well inside the rings, and points one pixel beyond the outer tips stay
    // black, so the rings are neither filled nor too large.
    for (const Pixel& p : {Pixel{560, 105}, Pixel{545, 105}, Pixel{560, 90}, Pixel{529, 105}, Pixel{591, 105},
                          Pixel{560, 74}, Pixel{560, 136}, Pixel{531, 78}}) {
        EXPECT_EQ(sim.pixel(p.first, p.second), 0) << p.first << "," << p.second;
    }
    EXPECT_EQ(pixels_not_of(sim, {0, 10}, 520, 65, 600, 145), 0);
    // Equal counts in the wide and the tight rectangle mean that no ring pixel lies outside the 61
    // x 61 area that is captured as the mark image.
    EXPECT_EQ(pixels_of_colour(sim, 10, 520, 65, 600, 145).size(), pixels_of_colour(sim, 10, 530, 75, 590, 135).size());
}

// A colour of -1 means that only the text is checked, as for places expected to be blank.
struct TextCase {
    Mode mode;
    int row, column;
    const char* text;
    int colour;
};

// COMPUTER is padded to the 13 characters of SECOND PLAYER, so either label fully covers the other
// when the mode changes.
TEST_F(GameScreenTest, LabelsOfBothModes) {
    const TextCase cases[] = {
        {Mode::one_player, 3, 5, "FIRST PLAYER", 5},
        {Mode::one_player, 3, 63, "    COMPUTER ", 10},
        {Mode::two_player, 3, 5, "FIRST PLAYER", 5},
        {Mode::two_player, 3, 63, "SECOND PLAYER", 10},
        // No score line, names or controls: the set-ups print those.
        {Mode::one_player, 3, 36, "       ", -1},
        {Mode::two_player, 11, 5, "         ", -1},
        {Mode::two_player, 12, 65, "            ", -1},
        {Mode::one_player, 28, 5, "                                 ", -1},
    };
    for (const TextCase& c : cases) {
        game::draw_game_frame(c.mode);
        const std::string where = std::to_string(c.row) + "," + std::to_string(c.column);
        EXPECT_EQ(sim.text_at(c.row, c.column, static_cast<int>(std::string(c.text).size())), c.text) << where;
        if (c.colour >= 0) {
            // Four columns in is the first place where the padded COMPUTER label has a letter; its
            // first four characters are blanks.
            EXPECT_EQ(sim.text_colour_at(c.row, c.column + 4), c.colour) << where;
        }
    }
}

// Colour 4 is set beforehand so that the 10 found afterwards must come from the frame. The cursor
// ends on row 4, below the labels on row 3.
TEST_F(GameScreenTest, FrameLeavesColourCursorAndMarkImagesForWhatFollows) {
    platform::set_text_colour(4);
    game::draw_game_frame(Mode::one_player);
    EXPECT_EQ(platform::current_colour(), 10);
    EXPECT_EQ(platform::cursor_row(), 4);

    const game::GameScreen& g = game::game_screen();
    // The corners are inclusive, so 45 to 105 gives 105 - 45 + 1 = 61 pixels. The stored images
    // have to equal what is on the screen, because they are pasted as marks later.
    const platform::ImageBlock cross = platform::capture_block(45, 75, 105, 135);
    const platform::ImageBlock ring = platform::capture_block(530, 75, 590, 135);
    EXPECT_EQ(g.mark_one_image.width, 61);
    EXPECT_EQ(g.mark_one_image.height, 61);
    EXPECT_EQ(g.mark_one_image.pixels, cross.pixels);
    EXPECT_EQ(g.mark_two_image.width, 61);
    EXPECT_EQ(g.mark_two_image.height, 61);
    EXPECT_EQ(g.mark_two_image.pixels, ring.pixels);
}

// The line starts at column 36 and grows to the right with the digits. Reading from column 35 for
// length + 2 characters also covers the blank on either side.
TEST_F(GameScreenTest, ScoreLineInTheCurrentColour) {
    struct ScoreCase {
        int one, two, colour;
        const char* text;
    };
    const ScoreCase cases[] = {
        {0, 0, 10, " 0 : 0 "},
        {3, 0, 10, " 3 : 0 "},
        {10, 3, 10, " 10 : 3 "},
        {12, 34, 10, " 12 : 34 "},
        {1, 2, 14, " 1 : 2 "},
    };
    for (const ScoreCase& c : cases) {
        // Redrawing the frame removes the previous score; otherwise the tail of 12 : 34 could
        // remain behind the shorter 1 : 2.
        game::draw_game_frame(Mode::one_player);
        game::series().score_one = c.one;
        game::series().score_two = c.two;
        platform::set_text_colour(c.colour);
        game::print_score_line();
        const int length = static_cast<int>(std::string(c.text).size());
        EXPECT_EQ(sim.text_at(3, 35, length + 2), std::string(" ") + c.text + " ") << c.text;
        EXPECT_EQ(sim.text_colour_at(3, 37), c.colour) << c.text;
        // The last digit stands before the closing blank: the 7 characters of 0 : 0 with its
        // blanks fill columns 36 to 42, and the digit is at 35 + 7 - 1 = 41.
        EXPECT_EQ(sim.text_colour_at(3, 35 + length - 1), c.colour) << c.text;
        EXPECT_EQ(platform::cursor_row(), 4);
    }
}

// Each mark is tried in each cell against a copy of the screen taken before the first paste. Since
// the second paste must restore that copy exactly, the same copy serves for all eighteen rounds.
TEST_F(GameScreenTest, MarksArePastedAtTheirCellsAndASecondPasteRemovesThem) {
    game::draw_game_frame(Mode::one_player);
    const platform::Surface before = sim.screen();
    const game::GameScreen& g = game::game_screen();
    for (int d = 1; d <= 9; ++d) {
        for (const int mark : {MARK_ONE, MARK_TWO}) {
            const std::string label = "digit " + std::to_string(d) + " mark " + std::to_string(mark);
            game::paste_mark(d, mark);
            const platform::ImageBlock& image = mark == MARK_ONE ? g.mark_one_image : g.mark_two_image;
            const game_test::Point p = paste_point(d);
            int wrong = 0;
            // Covers the full screen, so a paste that touches anything outside its own square is
            // counted as well.
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) {
                    const bool inside = x >= p.x && x <= p.x + 60 && y >= p.y && y <= p.y + 60;
                    const int old = before.at(x, y);
                    // Inside the square a pixel becomes the old value combined with the image by
                    // exclusive or; outside it stays. Colour 5 on black gives 0 ^ 5 = 5, and
                    // pasting again gives 5 ^ 5 = 0. The image is stored row by row, 61 pixels
                    // each.
                    const int want =
                        inside ? old ^ image.pixels[static_cast<std::size_t>((y - p.y) * 61 + (x - p.x))] : old;
                    wrong += sim.pixel(x, y) != want;
                }
            }
            EXPECT_EQ(wrong, 0) << label;
            EXPECT_EQ(mark_on_screen(sim, d), mark == MARK_ONE ? 'X' : 'O') << label;
            game::paste_mark(d, mark);
            EXPECT_TRUE(sim.screen().pixels == before.pixels) << label;
        }
    }
}

TEST_F(GameScreenTest, PendingMarksArePastedAndEmptied) {
    game::draw_game_frame(Mode::one_player);
    auto& pending = game::game_screen().pending_marks;
    // Emptied first, as the screen object is shared and could still hold marks from elsewhere.
    pending = {};
    pending[7] = MARK_ONE;  // cross in the top left cell
    pending[3] = MARK_TWO;  // rings bottom right and in the centre
    pending[5] = MARK_TWO;
    game::redraw_pending_marks();
    EXPECT_EQ(screen_picture(sim), "X.. .O. ..O");
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(pending[static_cast<std::size_t>(d)], game::EMPTY) << d;
    // Emptied: a second redraw draws nothing.
    const platform::Surface after = sim.screen();
    // Had the list not been emptied, this second redraw would paste the same marks again and so
    // wipe them off the screen.
    game::redraw_pending_marks();
    EXPECT_TRUE(sim.screen().pixels == after.pixels);
}

// The top left cross goes to digit 7, the ring beside it to 8, the ring at the right of the middle
// row to 6 and the bottom right cross to 3; slot 0 stays empty. Unlike the pending marks, the
// snapshot survives being redrawn.
TEST_F(GameScreenTest, BoardSnapshotIsTakenByKeypadDigitAndKeptWhenRedrawn) {
    game::draw_game_frame(Mode::two_player);
    game_test::set_board("XO. ..O ..X");
    game::take_board_snapshot();
    const std::array<int, 10> expected = {0, 0, 0, MARK_ONE, 0, 0, MARK_TWO, MARK_ONE, MARK_TWO, 0};
    EXPECT_EQ(game::game_screen().board_snapshot, expected);
    // Nothing has drawn the marks up to here, since setting the board does not paint it, so the
    // picture found next comes from the snapshot.
    game::redraw_board_snapshot();
    EXPECT_EQ(screen_picture(sim), "XO. ..O ..X");
    EXPECT_EQ(game::game_screen().board_snapshot, expected);
    // The snapshot is of the moment it was taken.
    game_test::set_board("... ... ...");
    EXPECT_EQ(game::game_screen().board_snapshot, expected);
}

// Showing one arrow has to remove the other, so the test goes right, left and right again and
// finds the abandoned side empty each time.
TEST_F(GameScreenTest, TurnArrowsMoveBetweenTheSides) {
    game::draw_game_frame(Mode::one_player);
    const platform::Surface bare = sim.screen();

    game::show_turn_arrow_right();
    EXPECT_EQ(arrow_on_screen(sim), 'R');
    const std::set<Pixel> right = pixels_of_colour(sim, 10, 530, 210, 590, 285);
    // These points must be part of the arrow: the tip at 560, 220, the head's corners at 540 and
    // 580 on y 240, and the shaft from x 550 to 570 down to y 275.
    for (const Pixel& p : {Pixel{550, 240}, Pixel{570, 275}, Pixel{560, 260}, Pixel{560, 220}, Pixel{540, 240},
                          Pixel{580, 240}, Pixel{545, 239}, Pixel{560, 230}}) {
        EXPECT_TRUE(right.count(p)) << p.first << "," << p.second;
    }
    // Mostly points one pixel beyond those edges, which catch an arrow drawn too large.
    for (const Pixel& p : {Pixel{539, 240}, Pixel{581, 240}, Pixel{560, 219}, Pixel{549, 260}, Pixel{571, 260},
                          Pixel{560, 276}, Pixel{545, 234}}) {
        EXPECT_FALSE(right.count(p)) << p.first << "," << p.second;
    }
    // Only the arrow changed.
    int changed_elsewhere = 0;
    // Skips the arrow's own pixels and compares the rest of the screen with the bare frame.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (right.count({x, y})) continue;
            changed_elsewhere += sim.pixel(x, y) != bare.at(x, y);
        }
    }
    EXPECT_EQ(changed_elsewhere, 0);

    game::show_turn_arrow_left();
    EXPECT_EQ(arrow_on_screen(sim), 'L');
    EXPECT_TRUE(pixels_of_colour(sim, 10, 530, 210, 590, 285).empty());
    // The same shape on the other side, 485 pixels to the left.
    std::set<Pixel> left_shifted;
    // The search area moves with the shape: 45 + 485 = 530 and 105 + 485 = 590, the bounds used on
    // the right.
    for (const Pixel& p : pixels_of_colour(sim, 10, 45, 210, 105, 285)) left_shifted.insert({p.first + 485, p.second});
    EXPECT_EQ(left_shifted, right);

    game::show_turn_arrow_right();
    EXPECT_EQ(arrow_on_screen(sim), 'R');
    EXPECT_TRUE(pixels_of_colour(sim, 10, 45, 210, 105, 285).empty());
}

// Asking for the same side twice in a row must not erase the arrow, as a second paste does with a
// mark.
TEST_F(GameScreenTest, AnArrowDrawnOverItselfChangesNothing) {
    for (const bool left : {true, false}) {
        game::draw_game_frame(Mode::one_player);
        const auto show = left ? game::show_turn_arrow_left : game::show_turn_arrow_right;
        show();
        const platform::Surface once = sim.screen();
        show();
        EXPECT_TRUE(sim.screen().pixels == once.pixels) << (left ? "left" : "right");
    }
}

// Each arrow is tried with the pointer hidden and shown. The counter is compared as well as the
// visibility, because an unbalanced hide or show could leave the pointer looking right now and
// wrong after the next call.
TEST_F(GameScreenTest, ArrowsLeavePointerAsTheyFoundItAndColourAtLightGreen) {
    auto& regs = platform::mouse_registers();
    for (const bool shown : {false, true}) {
        for (const auto show : {game::show_turn_arrow_left, game::show_turn_arrow_right}) {
            game::draw_game_frame(Mode::one_player);
            // The reset gives every round the same start, whatever the round before left behind;
            // function 1 then shows the pointer where the case asks for it.
            regs.ax = 0;
            platform::mouse_call(regs);  // reset: hidden
            if (shown) {
                regs.ax = 1;
                platform::mouse_call(regs);
            }
            const int counter = platform::pointer_counter();
            // A colour other than 10, so that the light green found afterwards must have been set
            // by the arrow.
            platform::set_text_colour(3);
            show();
            EXPECT_EQ(platform::pointer_counter(), counter);
            EXPECT_EQ(platform::pointer_shown(), shown);
            EXPECT_EQ(platform::current_colour(), 10);
        }
    }
}

}  // namespace
