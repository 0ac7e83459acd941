// The drawing and printing operations, checked pixel by pixel on the surface.
#include "platform/screen.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "support/png.hpp"

namespace {

using namespace platform;

using Pixels = std::vector<std::uint8_t>;
using Expected = std::function<int(int x, int y)>;  // the colour each pixel should have

// Returns a copy, not a view, so the result keeps its values while later calls draw on the shared
// surface. Tests take one before an operation and compare with it afterwards.
Pixels snapshot() { return Pixels(surface().pixels.begin(), surface().pixels.end()); }

// Counts over the whole surface, so a test that wants the size of one shape needs that colour to
// occur nowhere else.
int count_colour(int colour) {
    int n = 0;
    for (const std::uint8_t p : surface().pixels) n += p == colour ? 1 : 0;
    return n;
}

// Compares the whole surface with the expected picture; reports how many
// pixels differ and the first of them.
::testing::AssertionResult surface_is(const Expected& expected) {
    // Scans row by row from the top, so the reported first pixel is the topmost wrong one and,
    // within its row, the leftmost. The count goes on to the end, which tells a single stray pixel
    // from a shifted shape.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const int want = expected(x, y);
            if (surface().at(x, y) != want) {
                if (wrong++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            std::to_string(surface().at(x, y)) + ", want " + std::to_string(want);
                }
            }
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first;
}

::testing::AssertionResult surface_is(const Pixels& expected) {
    // Wraps the stored picture in a function and hands it to the overload above. The pixel (x, y)
    // sits at y * SCREEN_WIDTH + x, so (3, 2) is index 1283. The lookup is unchecked: the vector
    // must hold a full surface, as snapshot() provides.
    return surface_is([&](int x, int y) { return int{expected[static_cast<std::size_t>(y * SCREEN_WIDTH + x)]}; });
}

// Reads a cell back as the printable character whose glyph it shows.
char char_at(int row, int column) {
    // Rows and columns count from 1, as in set_cursor. Row 12, column 34 starts at x = 33 * 8 =
    // 264 and y = 11 * 16 = 176.
    const int x0 = (column - 1) * CELL_WIDTH;
    const int y0 = (row - 1) * CELL_HEIGHT;
    // The lowest matching code wins, and a cell without ink reads as a blank because the glyph of
    // code 32 is empty. The two loops below stop at the first pixel that disagrees.
    for (int c = 32; c < 127; ++c) {
        bool same = true;
        for (int r = 0; r < CELL_HEIGHT && same; ++r) {
            for (int b = 0; b < CELL_WIDTH && same; ++b) {
                // Bit 7 of a font row is the leftmost pixel. Any colour other than 0 counts as
                // ink, so the text colour does not matter, but text drawn in black reads back as
                // blanks.
                const bool ink = (FONT_8X16[c][r] & (0x80 >> b)) != 0;
                same = (surface().at(x0 + b, y0 + r) != 0) == ink;
            }
        }
        if (same) return static_cast<char>(c);
    }
    // This is also what a real question mark gives, so a '?' in a result can mean either that
    // character or a cell that matches no printable glyph.
    return '?';
}

// Reads along one row without wrapping, so the caller keeps column + length - 1 within the grid.
std::string text_at(int row, int column, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += char_at(row, column + i);
    return s;
}

// The surface, colour and cursor are shared by the whole process. Resetting before and after each
// test keeps one test's drawing, even after a failed ASSERT, out of the next one.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { reset_screen_state(); }
    void TearDown() override { reset_screen_state(); }
};

// ---- boxes ---------------------------------------------------------------------

struct BoxCase {
    // Passed to SCOPED_TRACE, so that a failure inside the loop over the table names the case it
    // belongs to.
    const char* name;
    int x1, y1, x2, y2;
    int left, top, right, bottom;  // what should be covered after clipping (right < left: nothing)
};

// Both corners belong to the box, so 5 to 635 is 631 pixels wide. The cases with nothing to cover
// use left 1 and right 0, a range that no x satisfies. The last four numbers serve the fill test
// alone; the outline test works out its own expectation from the corners.
const BoxCase BOX_CASES[] = {
    {"whole surface with far corner one pixel outside", 0, 0, 640, 480, 0, 0, 639, 479},
    {"corners given the other way round", 640, 480, 0, 0, 0, 0, 639, 479},
    {"title frame band", 5, 5, 635, 475, 5, 5, 635, 475},
    {"single pixel", 300, 200, 300, 200, 300, 200, 300, 200},
    {"hanging over the bottom right", 600, 470, 700, 500, 600, 470, 639, 479},
    {"hanging over the top left", -10, -20, 5, 7, 0, 0, 5, 7},
    {"wholly right of the surface", 640, 0, 700, 10, 1, 0, 0, -1},
    {"wholly below the surface", 0, 480, 10, 490, 1, 0, 0, -1},
    {"wholly left of the surface", -5, 10, -1, 20, 1, 0, 0, -1},
    {"extreme coordinates", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 639, 479},
};

// The reset inside the loop gives each case a black surface. Without it, the pixels of an earlier,
// larger box would count as errors in the next case.
TEST_F(ScreenTest, FillBoxCoversExactlyTheClippedRectangle) {
    for (const BoxCase& c : BOX_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_text_colour(BROWN);
        fill_box(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(surface_is([&](int x, int y) {
            return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom ? int{BROWN} : 0;
        }));
    }
}

TEST_F(ScreenTest, DrawBoxDrawsTheFourEdgesOnlyAndClipsThem) {
    for (const BoxCase& c : BOX_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_text_colour(LIGHT_RED);
        draw_box(c.x1, c.y1, c.x2, c.y2);
        // Sorts the corners but does not clip them. A box edge that lies off the surface must
        // vanish, not move to the border. For 600,470 to 700,500 only the left edge at x = 600 and
        // the top edge at y = 470 remain; for the extreme coordinates no pixel is expected at all.
        const long lo_x = std::min(c.x1, c.x2), hi_x = std::max(c.x1, c.x2);
        const long lo_y = std::min(c.y1, c.y2), hi_y = std::max(c.y1, c.y2);
        EXPECT_TRUE(surface_is([&](int x, int y) {
            const bool in_x = x >= lo_x && x <= hi_x;
            const bool in_y = y >= lo_y && y <= hi_y;
            // A horizontal edge needs x within the box and a vertical edge needs y within it.
            // Without those two conditions the edges would be expected to run across the whole
            // surface.
            const bool edge = (in_x && (y == lo_y || y == hi_y)) || (in_y && (x == lo_x || x == hi_x));
            return edge ? int{LIGHT_RED} : 0;
        }));
    }
}

// ---- lines ---------------------------------------------------------------------

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
};

// Shared by the nearest-pixel test and the both-directions test. The first requires that at least
// one pixel is drawn, so a case added here must touch the surface.
const LineCase LINE_CASES[] = {
    {"horizontal, full width", 0, 240, 639, 240},
    {"horizontal, right to left", 400, 10, 100, 10},
    {"vertical", 320, 0, 320, 479},
    {"title diagonal down right", 172, 127, 192, 147},
    {"title diagonal up left", 468, 333, 448, 313},
    {"title diagonal up right", 172, 333, 192, 313},
    {"title diagonal down left", 468, 127, 448, 147},
    {"shallow slope", 10, 20, 600, 117},
    {"steep slope", 300, 5, 251, 470},
    {"single point", 77, 88, 77, 88},
    {"clipped on every side", -300, -100, 900, 700},
    {"starting far off the surface", -2000000000, 100, 639, 101},
    {"steep, starting far above", 10, -1500000000, 20, 479},
    {"horizontal, off both ends", -50, 479, 700, 479},
    // The longest lines there are: the jump onto the surface multiplies
    // numbers near 2^31 and 2^32.
    {"across the whole int range", INT_MIN, INT_MIN + 100, INT_MAX, INT_MAX - 4},
    {"steep, across the whole int range", INT_MIN + 100, INT_MIN, INT_MAX - 4, INT_MAX},
};

// Both end points, one pixel per step along the longer axis, each the pixel
// nearest the ideal line: what any integer line algorithm must give.
TEST_F(ScreenTest, DrawLineGivesTheNearestPixelAtEveryStep) {
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_text_colour(YELLOW);
        draw_line(c.x1, c.y1, c.x2, c.y2);
        // One operand is widened before the subtraction, because INT_MAX - INT_MIN is 4294967295
        // and would overflow an int.
        const double dx = static_cast<double>(c.x2) - c.x1;
        const double dy = static_cast<double>(c.y2) - c.y1;
        // The longer axis is the one walked one pixel at a time. Exact diagonals count as not
        // steep, and so does a single point, where both differences are 0.
        const bool steep = std::fabs(dy) > std::fabs(dx);
        const int majors = steep ? SCREEN_HEIGHT : SCREEN_WIDTH;
        const double lo = steep ? std::min(c.y1, c.y2) : std::min(c.x1, c.x2);
        const double hi = steep ? std::max(c.y1, c.y2) : std::max(c.x1, c.x2);
        int drawn = 0;
        for (int major = 0; major < majors; ++major) {
            // Gathers the line's pixels across the current column, or across the current row for a
            // steep line. Looking through the full width of the other axis also finds stray pixels
            // far from the line.
            std::vector<int> minors;
            const int minor_count = steep ? SCREEN_WIDTH : SCREEN_HEIGHT;
            for (int m = 0; m < minor_count; ++m) {
                const int p = steep ? surface().at(m, major) : surface().at(major, m);
                if (p == YELLOW) minors.push_back(m);
            }
            drawn += static_cast<int>(minors.size());
            // Past either end point the column or row must be empty, so a line that runs one step
            // too far fails here.
            if (major < lo || major > hi) {
                EXPECT_TRUE(minors.empty()) << "pixel beyond the end at " << major;
                continue;
            }
            double ideal = 0;
            if (steep) {
                // The line equation solved for x at row `major`. The divisor cannot be 0, since
                // steep means |dy| is greater than |dx|.
                ideal = c.x1 + dx * (major - static_cast<double>(c.y1)) / dy;
            } else {
                // On the shallow slope at x = 305 this gives 20 + 97 * 295 / 590 = 68.5. When dx
                // is 0 in this branch dy is 0 too, so the line is a single point and the test
                // avoids dividing 0 by 0.
                ideal = dx == 0 ? c.y1 : c.y1 + dy * (major - static_cast<double>(c.x1)) / dx;
            }
            // The nearest pixel is on the surface while the ideal value lies within half a pixel
            // of it. In the case clipped on every side, x = 569 gives y = 479.33, which still
            // rounds to row 479, while x = 570 gives 480 and must stay empty.
            const bool on_surface = ideal > -0.5 && ideal < minor_count - 0.5;
            if (!on_surface) {
                EXPECT_TRUE(minors.empty()) << "pixel drawn where the line is off the surface, at " << major;
                continue;
            }
            // An ASSERT because minors[0] is read next and must exist. It leaves the whole test,
            // so the remaining cases are not run after such a failure.
            ASSERT_EQ(minors.size(), 1u) << "at " << major;
            // Half a pixel is the largest distance a nearest pixel can have. On a tie such as 68.5
            // both 68 and 69 pass; the small extra absorbs rounding in the division.
            EXPECT_LE(std::fabs(minors[0] - ideal), 0.5 + 1e-9) << "at " << major;
        }
        EXPECT_GT(drawn, 0);
    }
}

// The nearest-pixel test accepts either pixel on a tie. This one requires the choice not to depend
// on the direction: where the ideal value is 68.5, both calls must pick the same row.
TEST_F(ScreenTest, DrawLineCoversTheSamePixelsInBothDirections) {
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_text_colour(WHITE);
        draw_line(c.x1, c.y1, c.x2, c.y2);
        // Copied before the reset below, which wipes the first line from the surface.
        const Pixels forward = snapshot();
        reset_screen_state();
        set_text_colour(WHITE);
        draw_line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_TRUE(surface_is(forward));
    }
}

// Along these lines x and y change by one together, so no rounding is involved and the expected
// pixels follow exactly: x = 182 lies on y = 137 in the falling line and on y = 323 in the rising
// one.
TEST_F(ScreenTest, FortyFiveDegreeLinesAreExactDiagonals) {
    set_text_colour(BLUE);
    draw_line(172, 127, 192, 147);
    draw_line(172, 333, 192, 313);
    EXPECT_TRUE(surface_is([](int x, int y) {
        const bool falling = x >= 172 && x <= 192 && y - 127 == x - 172;
        const bool rising = x >= 172 && x <= 192 && 333 - y == x - 172;
        return falling || rising ? int{BLUE} : 0;
    }));
}

// ---- flood fill ----------------------------------------------------------------

struct FillCase {
    // One picture, one fill and its outcome. The start point and fill colour go to flood_fill as
    // they stand.
    const char* name;
    std::function<void()> draw;  // the picture before the fill
    int x, y, colour;
    std::function<int(int x, int y, int before)> expected;  // from each pixel's colour before
};

// Together the cases fix two rules: the fill passes through pixels of other colours and stops only
// at its own colour, and it moves up, down, left and right but not diagonally. The drawing
// functions run inside the test, after its reset, not when the table is built.
const FillCase FILL_CASES[] = {
    {"whole empty surface", [] {}, 320, 240, LIGHT_CYAN, [](int, int, int) { return int{LIGHT_CYAN}; }},
    {"whole surface from a corner", [] {}, 639, 479, GREEN, [](int, int, int) { return int{GREEN}; }},
    {"start pixel already has the fill colour",
     [] {
         // With the start pixel already red the fill has nowhere to begin, so the picture stays as
         // it was, including the black around the box.
         set_text_colour(RED);
         fill_box(100, 100, 200, 200);
     },
     150, 150, RED, [](int, int, int before) { return before; }},
    {"a one-pixel diagonal is a wall (start above it)",
     [] {
         // The wall is the set of pixels with x equal to y. A fill that also moved diagonally
         // would slip from (11, 10) to (10, 11) between two wall pixels. The expectation includes
         // x == y because the wall is red already.
         set_text_colour(RED);
         draw_line(0, 0, 479, 479);
     },
     600, 10, RED, [](int x, int y, int) { return x >= y ? int{RED} : 0; }},
    {"a one-pixel diagonal is a wall (start below it)",
     [] {
         // The same wall from its other side, so a leak in only one diagonal direction is caught
         // too.
         set_text_colour(RED);
         draw_line(0, 0, 479, 479);
     },
     3, 400, RED, [](int x, int y, int) { return x <= y ? int{RED} : 0; }},
    {"other colours are filled over, only the fill colour bounds",
     [] {
         set_text_colour(MAGENTA);
         draw_box(100, 100, 300, 300);  // not a wall for a yellow fill
         set_text_colour(CYAN);
         fill_box(150, 150, 160, 160);
     },
     200, 200, YELLOW, [](int, int, int) { return int{YELLOW}; }},
    {"a box of the fill colour bounds the fill, inside and outside kept apart",
     [] {
         // The cyan box at 150 to 160 lies inside the frame and is filled over. The one at 10 to
         // 20 lies outside and must keep its colour, which shows that the fill did not cross the
         // frame.
         set_text_colour(YELLOW);
         draw_box(100, 100, 300, 300);
         set_text_colour(CYAN);
         fill_box(150, 150, 160, 160);
         fill_box(10, 10, 20, 20);
     },
     200, 200, YELLOW,
     [](int x, int y, int before) { return x > 100 && x < 300 && y > 100 && y < 300 ? int{YELLOW} : before; }},
    {"pixels touching only diagonally are not connected",
     [] {
         // A checkerboard: every black pixel has only grey neighbours.
         for (int y = 0; y < SCREEN_HEIGHT; ++y) {
             for (int x = 0; x < SCREEN_WIDTH; ++x) {
                 // Pixels whose coordinates add up to an even number are black. The start (320,
                 // 240) is one of them: its four side neighbours already have the fill colour and
                 // its diagonal ones are black, so exactly one pixel may change.
                 surface().pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = (x + y) % 2 == 0 ? 0 : LIGHT_GREY;
             }
         }
     },
     320, 240, LIGHT_GREY,
     [](int x, int y, int before) { return x == 320 && y == 240 ? int{LIGHT_GREY} : before; }},
    {"a region reached only through a one-pixel gap at the surface edge",
     [] {
         // The start is to the right of the wall, so the left half can turn white only by way of
         // the single open pixel (320, 0). A fill that skipped the top row would leave that half
         // black.
         set_text_colour(WHITE);
         draw_line(320, 1, 320, 479);  // a wall with a gap at y = 0
     },
     600, 400, WHITE, [](int, int, int) { return int{WHITE}; }},
    {"removing a frame, absent frame: nothing changes",
     [] {
         // This frame covers rows 204 to 224, while the fill starts at row 172 on a black pixel.
         // Black is the fill colour, so the fill ends at once and the frame is left alone.
         set_text_colour(LIGHT_RED);
         draw_box(250, 204, 400, 224);  // another item's frame stays
     },
     250, 172, BLACK, [](int, int, int before) { return before; }},
};

TEST_F(ScreenTest, FloodFillFollowsItsRules) {
    for (const FillCase& c : FILL_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        c.draw();
        // Taken after the picture is drawn and before the fill, since the expectations refer to
        // the colours at that moment.
        const Pixels before = snapshot();
        flood_fill(c.x, c.y, c.colour);
        EXPECT_TRUE(surface_is([&](int x, int y) {
            return c.expected(x, y, before[static_cast<std::size_t>(y * SCREEN_WIDTH + x)]);
        }));
    }
}

TEST_F(ScreenTest, FloodFillRemovesAFrameAroundTextWithoutTouchingTheText) {
    // The menu's highlight frame around its first item, on black.
    const char* items[] = {"ONE PLAYER MODE", "TWO PLAYER MODE", "CONTROL SETUP", "EXIT GAME"};
    set_text_colour(LIGHT_RED);
    // The items stand on text rows 12, 14, 16 and 18. The first covers x 264 to 383 and y 176 to
    // 191, so the frame drawn below, at x 250 to 400 and y 172 to 192, encloses it without sharing
    // a pixel.
    for (int i = 0; i < 4; ++i) {
        set_cursor(12 + 2 * i, 34);
        print_text(items[i], LINE_END);
    }
    const Pixels text_only = snapshot();
    draw_box(250, 172, 400, 192);
    // Makes sure that the frame is there before it is removed; otherwise the comparison with
    // text_only would also hold if draw_box had drawn nothing.
    ASSERT_EQ(surface().at(400, 192), LIGHT_RED);

    // Filling with black from a corner of the frame runs along the red pixels joined to it. The
    // text has the same colour as the frame and survives only because black pixels separate the
    // two, so a frame that touched the letters would take them along.
    flood_fill(250, 172, BLACK);

    EXPECT_TRUE(surface_is(text_only));
    EXPECT_EQ(text_at(12, 34, 15), "ONE PLAYER MODE");
}

// Vertical corridors one pixel wide, joined alternately at the top and the
// bottom: every span of the fill is a single pixel.  The last corridor
// (x = 638) is walled off on both sides and must stay untouched.
void draw_serpentine_maze(int wall_colour) {
    // Walls stand on the odd columns, leaving the even ones as corridors. The first wall, x = 1,
    // has its gap at the top, x = 3 at the bottom, and so on in turn, which forces a path through
    // the full height of each corridor.
    for (int x = 1; x < SCREEN_WIDTH; x += 2) {
        const bool gap_at_top = (x / 2) % 2 == 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            const bool gap = gap_at_top ? y == 0 : y == SCREEN_HEIGHT - 1;
            // The condition on x closes the walls at 637 and 639 completely, and that is what
            // seals off column 638.
            if (!gap || x >= SCREEN_WIDTH - 3) surface().pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] =
                static_cast<std::uint8_t>(wall_colour);
        }
    }
}

// A stress case for the fill's work space: the way from corridor 0 to corridor 636 passes through
// 319 corridors of 480 pixels, each reachable only through the one before it.
TEST_F(ScreenTest, FloodFillRunsTheWholeSerpentineMaze) {
    draw_serpentine_maze(WHITE);
    const Pixels before = snapshot();
    flood_fill(0, 0, WHITE);
    // Everything but the sealed last corridor (x = 638) is white now.
    EXPECT_TRUE(surface_is([&](int x, int y) {
        // The sealed column is compared with its state before the fill, so a fill that jumped over
        // a closed wall is caught.
        if (x == SCREEN_WIDTH - 2) return int{before[static_cast<std::size_t>(y * SCREEN_WIDTH + x)]};
        return int{WHITE};
    }));
    // Column 638 has one black pixel per row, 480 in all, and no others may remain.
    EXPECT_EQ(count_colour(BLACK), SCREEN_HEIGHT);
}

TEST_F(ScreenTest, FloodFillOfAFullSurfaceTwiceWithDifferentColours) {
    // A second full fill over the first exercises the reused work space.
    flood_fill(0, 0, BLUE);
    // Blue is not the fill colour, so it does not bound this fill, and the entire surface must
    // turn green from the opposite corner.
    flood_fill(639, 479, GREEN);
    EXPECT_EQ(count_colour(GREEN), SCREEN_WIDTH * SCREEN_HEIGHT);
}

// ---- ellipses ------------------------------------------------------------------

struct EllipseCase {
    // The centre, radius and aspect go to draw_ellipse; semi_x and semi_y are the half widths and
    // half heights that must come out.
    const char* name;
    int cx, cy, radius;
    double aspect;
    int semi_x, semi_y;
};

// The radius is the longer semi-axis and the aspect is height over width. Above 1 the width
// shrinks: 30 / 1.1 = 27.3, so 27. Below 1 the height shrinks: 30 * 0.9 = 27. The outlines all lie
// fully on the surface, because one cut off by an edge would show up as loose ends.
const EllipseCase ELLIPSE_CASES[] = {
    {"tall ring of the mark", 320, 240, 30, 1.1, 27, 30},
    {"wide ring of the mark", 320, 240, 30, 0.9, 30, 27},
    {"circle", 100, 100, 30, 1.0, 30, 30},
    {"half as high", 300, 300, 40, 0.5, 40, 20},
    {"half as wide", 300, 300, 40, 2.0, 20, 40},
    {"small", 50, 400, 3, 1.0, 3, 3},
};

// Pixels of the given colour that lie on the outline's 8-neighbourhood graph
// with fewer than two neighbours: loose ends of an outline that is not closed.
int loose_ends(int colour) {
    int ends = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (surface().at(x, y) != colour) continue;
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The range checks come before the read, so neighbours beyond the surface edge
                    // are not looked up. The pixel itself is left out, or each pixel would count
                    // as its own neighbour.
                    if ((dx != 0 || dy != 0) && nx >= 0 && nx < SCREEN_WIDTH && ny >= 0 && ny < SCREEN_HEIGHT &&
                        surface().at(nx, ny) == colour) {
                        ++neighbours;
                    }
                }
            }
            ends += neighbours < 2 ? 1 : 0;
        }
    }
    return ends;
}

TEST_F(ScreenTest, EllipseHasTheSemiAxesOfItsAspectAndAClosedOutline) {
    for (const EllipseCase& c : ELLIPSE_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_text_colour(LIGHT_GREEN);
        draw_ellipse(c.cx, c.cy, c.radius, c.aspect);

        // Extreme pixels: exactly at the ends of the two axes.
        EXPECT_EQ(surface().at(c.cx - c.semi_x, c.cy), LIGHT_GREEN);
        EXPECT_EQ(surface().at(c.cx + c.semi_x, c.cy), LIGHT_GREEN);
        EXPECT_EQ(surface().at(c.cx, c.cy - c.semi_y), LIGHT_GREEN);
        EXPECT_EQ(surface().at(c.cx, c.cy + c.semi_y), LIGHT_GREEN);
        // The minimum starts above the largest coordinate and the maximum below the smallest. If
        // no pixel is found, these values remain and the comparisons further down fail.
        int min_x = SCREEN_WIDTH, max_x = -1, min_y = SCREEN_HEIGHT, max_y = -1;
        double worst = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                if (surface().at(x, y) != LIGHT_GREEN) continue;
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
                // How far off the ideal outline, in pixels along the radius.
                const double u = static_cast<double>(x - c.cx) / c.semi_x;
                const double v = static_cast<double>(y - c.cy) / c.semi_y;
                worst = std::max(worst, std::fabs(std::sqrt(u * u + v * v) - 1.0) * std::min(c.semi_x, c.semi_y));
            }
        }
        EXPECT_EQ(min_x, c.cx - c.semi_x);
        EXPECT_EQ(max_x, c.cx + c.semi_x);
        EXPECT_EQ(min_y, c.cy - c.semi_y);
        EXPECT_EQ(max_y, c.cy + c.semi_y);
        EXPECT_LT(worst, 1.0);
        EXPECT_EQ(loose_ends(LIGHT_GREEN), 0);

        // Closed: a fill inside stays inside.
        flood_fill(c.cx, c.cy, LIGHT_GREEN);
        EXPECT_EQ(surface().at(0, 0), BLACK);
        // The first pixel beyond the right end of the outline. Together with the corner and the
        // one above the top, it shows that the fill did not leak out.
        EXPECT_EQ(surface().at(c.cx + c.semi_x + 1, c.cy), BLACK);
        EXPECT_EQ(surface().at(c.cx, c.cy - c.semi_y - 1), BLACK);
        // The count includes both the outline and the filled inside. For semi-axes 27 and 30 the
        // ideal area is about 2545, and the tolerance of about 188 corresponds to a band roughly
        // one pixel wide along the outline.
        const double area = count_colour(LIGHT_GREEN);
        const double ideal = std::numbers::pi * c.semi_x * c.semi_y;
        EXPECT_NEAR(area, ideal, 2.0 * std::numbers::pi * std::max(c.semi_x, c.semi_y));
    }
}

TEST_F(ScreenTest, BothRingsTogetherMakeOneThickRing) {
    set_text_colour(LIGHT_GREEN);
    draw_ellipse(75, 105, 30, 1.1);
    draw_ellipse(75, 105, 30, 0.9);
    // Where the two cross, each is still closed: a fill from the centre in
    // the ring's colour reaches neither the outside nor the crescents
    // between the two outlines.
    flood_fill(75, 105, LIGHT_GREEN);
    EXPECT_EQ(surface().at(75, 105), LIGHT_GREEN);
    EXPECT_EQ(surface().at(0, 0), BLACK);
    EXPECT_EQ(surface().at(75 - 31, 105), BLACK);
    EXPECT_EQ(surface().at(75, 105 - 31), BLACK);
    // On the centre row the tall ring passes x = 48 and the wide ring x = 45, so 46 lies in the
    // crescent between them. The next check does the same in the centre column, between y = 75 and
    // y = 78.
    EXPECT_EQ(surface().at(46, 105), BLACK);
    EXPECT_EQ(surface().at(75, 76), BLACK);
    // The first four points are the outer ends of the two rings, and the last two are inner ends:
    // 75 - 27 = 48 and 105 - 27 = 78.
    for (const auto& [x, y] : {std::pair{45, 105}, {105, 105}, {75, 75}, {75, 135}, {48, 105}, {75, 78}}) {
        EXPECT_EQ(surface().at(x, y), LIGHT_GREEN) << x << ", " << y;
    }
}

TEST_F(ScreenTest, EllipseIsClippedAtTheEdges) {
    set_text_colour(WHITE);
    draw_ellipse(0, 0, 30, 1.0);
    draw_ellipse(639, 479, 30, 1.0);
    // With the centres in the corners only a quarter of each outline is visible. Its ends lie 30
    // pixels from the centre: 0 + 30, 639 - 30 = 609 and 479 - 30 = 449.
    EXPECT_EQ(surface().at(30, 0), WHITE);
    EXPECT_EQ(surface().at(0, 30), WHITE);
    EXPECT_EQ(surface().at(609, 479), WHITE);
    EXPECT_EQ(surface().at(639, 449), WHITE);
    // No wrap into the far side of the rows.
    EXPECT_EQ(surface().at(639, 1), BLACK);
    EXPECT_EQ(surface().at(0, 478), BLACK);
}

// ---- capture and exclusive-or paste ---------------------------------------------

// A picture with every colour in it, so that any pixel moved or lost shows.
void draw_colourful_picture() {
    // Writes the pixels directly, so the current colour and the cursor stay as they are. In the
    // top row the colour is 7x modulo 16; as 7 and 16 share no factor, any 16 neighbouring pixels
    // there show all 16 colours.
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            surface().pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] =
                static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % 16);
        }
    }
}

TEST_F(ScreenTest, CaptureOfTheMarkRectangleIsSixtyOneSquare) {
    draw_colourful_picture();
    const Pixels before = snapshot();
    // The same rectangle named by opposite corners, by those corners swapped and by the other
    // diagonal. Both corners are included, so the side is 105 - 45 + 1 = 61, and the block must
    // start at (45, 75) in each case.
    for (const auto& [x1, y1, x2, y2] : {std::tuple{45, 75, 105, 135}, {105, 135, 45, 75}, {105, 75, 45, 135}}) {
        const ImageBlock block = capture_block(x1, y1, x2, y2);
        ASSERT_EQ(block.width, 61);
        ASSERT_EQ(block.height, 61);
        // Checked with an ASSERT because the loop below indexes the vector without a range check.
        ASSERT_EQ(block.pixels.size(), 61u * 61u);
        for (int y = 0; y < 61; ++y) {
            for (int x = 0; x < 61; ++x) {
                ASSERT_EQ(block.pixels[static_cast<std::size_t>(y * 61 + x)], surface().at(45 + x, 75 + y))
                    << x << ", " << y;
            }
        }
    }
    // Compares with the picture from before the captures: capturing must only read.
    EXPECT_TRUE(surface_is(before));
}

TEST_F(ScreenTest, CaptureReadsOffSurfacePixelsAsBlack) {
    set_text_colour(YELLOW);
    // Fills the surface with a colour other than black, so that pixels read from beyond the edge
    // can be told from those on it.
    fill_box(0, 0, 640, 480);
    const ImageBlock block = capture_block(630, 470, 649, 489);
    ASSERT_EQ(block.width, 20);
    ASSERT_EQ(block.height, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The block begins at (630, 470), so only its first ten columns, x 630 to 639, and
            // first ten rows, y 470 to 479, lie on the surface.
            const int want = x < 10 && y < 10 ? YELLOW : BLACK;
            EXPECT_EQ(block.pixels[static_cast<std::size_t>(y * 20 + x)], want) << x << ", " << y;
        }
    }
}

struct PasteCase {
    const char* name;
    // Where the top left pixel of the block goes; it may lie off the surface.
    int x, y;
};

// The block is 61 pixels square, so 579 + 60 = 639 and 419 + 60 = 479 just fit. At (-30, -20)
// block pixel (30, 20) lands on (0, 0).
const PasteCase PASTE_CASES[] = {
    {"where the cross goes", 160, 340},
    {"top left corner", 0, 0},
    {"touching the bottom right corner", 579, 419},
    {"hanging over the right edge", 600, 200},
    {"hanging over the bottom edge", 300, 450},
    {"hanging over the top left", -30, -20},
    {"wholly off the surface", 700, 100},
};

TEST_F(ScreenTest, PasteXorCombinesEachPixelAndASecondPasteRestores) {
    // The block: a ring image like the game's marks, on black.
    set_text_colour(LIGHT_GREEN);
    draw_ellipse(75, 105, 30, 1.1);
    draw_ellipse(75, 105, 30, 0.9);
    set_text_colour(CYAN);
    // The patch sits left of the ring's centre at x = 75. It makes the block uneven, so a paste
    // mirrored from left to right would not pass.
    fill_box(60, 100, 70, 110);
    const ImageBlock block = capture_block(45, 75, 105, 135);

    for (const PasteCase& c : PASTE_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        draw_colourful_picture();
        const Pixels before = snapshot();

        paste_block_xor(c.x, c.y, block);
        EXPECT_TRUE(surface_is([&](int x, int y) {
            const int old = before[static_cast<std::size_t>(y * SCREEN_WIDTH + x)];
            // Translates the surface pixel into block coordinates. Outside the block the old
            // colour must remain, which also covers block rows that would run on into the next
            // surface row when they hang over the right edge.
            const int bx = x - c.x, by = y - c.y;
            if (bx < 0 || bx >= block.width || by < 0 || by >= block.height) return old;
            // A black block pixel is 0 and leaves the old colour; otherwise the bits combine, so 5
            // and 3 give 6.
            return old ^ block.pixels[static_cast<std::size_t>(by * block.width + bx)];
        }));

        // Combining with the same value again cancels the first paste: 6 and 3 give 5 once more.
        // This must also hold where the block was clipped, so both pastes have to clip alike.
        paste_block_xor(c.x, c.y, block);
        EXPECT_TRUE(surface_is(before));
    }
}

TEST_F(ScreenTest, PasteOfABlackBlockChangesNothing) {
    draw_colourful_picture();
    const Pixels before = snapshot();
    ImageBlock black;
    black.width = 61;
    black.height = 61;
    black.pixels.assign(61 * 61, 0);
    paste_block_xor(45, 75, black);
    EXPECT_TRUE(surface_is(before));
}

// ---- text ------------------------------------------------------------------------

TEST_F(ScreenTest, FontTableHoldsTheCodePage437Glyphs) {
    // Counts the set bits of a glyph. A row is one byte with a bit per pixel, so the full block
    // gives 8 * 16 = 128.
    const auto row_sum = [](int code) {
        int ink = 0;
        for (int r = 0; r < CELL_HEIGHT; ++r) ink += __builtin_popcount(FONT_8X16[code][r]);
        return ink;
    };
    EXPECT_EQ(row_sum(0), 0);                           // code 0 prints as a black cell
    EXPECT_EQ(row_sum(' '), 0);
    EXPECT_EQ(row_sum(219), CELL_WIDTH * CELL_HEIGHT);  // the full block
    // The lower (220) and upper (223) half blocks: whole rows that together
    // make the full block.
    EXPECT_EQ(FONT_8X16[220][CELL_HEIGHT - 1], 0xFF);
    EXPECT_EQ(FONT_8X16[223][0], 0xFF);
    for (int r = 0; r < CELL_HEIGHT; ++r) {
        EXPECT_TRUE(FONT_8X16[220][r] == 0x00 || FONT_8X16[220][r] == 0xFF) << r;
        // As both rows are either empty or full, a result of 0xFF means that exactly one of them
        // is full: the halves neither overlap nor leave a gap.
        EXPECT_EQ(FONT_8X16[220][r] ^ FONT_8X16[223][r], 0xFF) << r;
    }
    // Besides letters and digits this samples codes below 32 and above 127, where a table holding
    // only printable characters would be blank.
    for (const int code : std::initializer_list<int>{'A', 'K', 'x', '0', '9', ':', '*', 1, 128, 201, 254}) EXPECT_GT(row_sum(code), 0) << code;
    // Distinct letters have distinct glyphs.
    for (int a = 'A'; a <= 'Z'; ++a) {
        for (int b = a + 1; b <= 'Z'; ++b) {
            EXPECT_NE(std::memcmp(FONT_8X16[a], FONT_8X16[b], CELL_HEIGHT), 0) << char(a) << char(b);
        }
    }
}

struct CellCase {
    const char* name;
    // Unsigned because it indexes the font table; where char is signed, 219 stored in a plain char
    // would become negative.
    unsigned char code;
    int colour;
};

const CellCase CELL_CASES[] = {
    {"letter", 'A', YELLOW},
    {"code 0 is a black cell", 0, LIGHT_RED},
    {"blank", ' ', WHITE},
    {"full block", 219, LIGHT_BLUE},
    {"upper half of the font", 201, GREEN},
    {"control code", 1, CYAN},
    {"drawn in black", 'W', BLACK},
};

TEST_F(ScreenTest, CharacterCellsAreOpaqueOverColour) {
    for (const CellCase& c : CELL_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_text_colour(BROWN);
        fill_box(0, 0, 640, 480);
        set_text_colour(c.colour);
        set_cursor(12, 34);  // x 264..271, y 176..191
        // No terminator follows the single character, so the length is passed explicitly below.
        // That also lets code 0 through as a character instead of ending the text.
        const char text[] = {static_cast<char>(c.code)};
        print_text(std::string_view(text, 1), NO_LINE_END);
        EXPECT_TRUE(surface_is([&](int x, int y) {
            if (x < 264 || x > 271 || y < 176 || y > 191) return int{BROWN};
            const bool ink = (FONT_8X16[c.code][y - 176] & (0x80 >> (x - 264))) != 0;
            // Pixels of the cell without ink must be black, not the brown underneath: printing
            // replaces the whole 8 by 16 cell.
            return ink ? c.colour : 0;
        }));
    }
}

TEST_F(ScreenTest, TextOverColourStandsOnABlackStripAsWideAsTheText) {
    set_text_colour(DARK_GREY);
    fill_box(0, 0, 640, 480);
    set_text_colour(LIGHT_BLUE);
    set_cursor(3, 23);
    // The blanks at both ends are part of the test, as they must blacken their cells too. The 36
    // characters cover 288 pixels, from x = 176 to x = 463.
    const std::string title = " * * * Welcome to the KRUXOLA * * * ";
    print_text(title, LINE_END);
    const int left = 22 * CELL_WIDTH;
    const int right = left + static_cast<int>(title.size()) * CELL_WIDTH - 1;
    // Text row 3 covers y 32 to 47. On each of these pixel rows the strip must begin and end
    // exactly with the text, with the grey kept one pixel to either side.
    for (int y = 32; y < 48; ++y) {
        EXPECT_EQ(surface().at(left - 1, y), DARK_GREY);
        EXPECT_EQ(surface().at(right + 1, y), DARK_GREY);
        for (int x = left; x <= right; ++x) {
            const int p = surface().at(x, y);
            ASSERT_TRUE(p == BLACK || p == LIGHT_BLUE) << x << ", " << y << " is " << p;
        }
    }
    EXPECT_EQ(surface().at(left, 31), DARK_GREY);
    EXPECT_EQ(surface().at(left, 48), DARK_GREY);
    EXPECT_EQ(text_at(3, 23, static_cast<int>(title.size())), title);
}

struct NumberCase {
    long number;
    const char* text;
};

// A number takes its digits plus two characters. The last two entries assume a long of 64 bits;
// LONG_MIN is there because its positive counterpart does not fit in a long, so plain negation
// cannot produce its digits.
const NumberCase NUMBER_CASES[] = {
    {0, " 0 "}, {12, " 12 "}, {-1, "-1 "}, {10, " 10 "}, {3, " 3 "}, {-250, "-250 "}, {1000000, " 1000000 "},
    {LONG_MAX, " 9223372036854775807 "}, {LONG_MIN, "-9223372036854775808 "},
};

TEST_F(ScreenTest, NumberTextIsSignOrBlankDigitsAndOneBlank) {
    for (const NumberCase& c : NUMBER_CASES) {
        EXPECT_EQ(number_text(c.number), c.text) << c.number;
    }
}

TEST_F(ScreenTest, PrintNumberPrintsItsTextFormAndMovesTheCursor) {
    for (const NumberCase& c : NUMBER_CASES) {
        SCOPED_TRACE(c.number);
        const int length = static_cast<int>(std::string(c.text).size());
        reset_screen_state();
        set_text_colour(WHITE);
        set_cursor(5, 10);
        print_number(c.number, NO_LINE_END);
        EXPECT_EQ(text_at(5, 10, length), c.text);
        EXPECT_EQ(cursor_row(), 5);
        EXPECT_EQ(cursor_column(), 10 + length);
        // Prints again from where the first call left the cursor. For 12, four characters long,
        // the first copy takes columns 10 to 13 and the second 14 to 17, after which the line end
        // moves to row 6, column 1.
        print_number(c.number, LINE_END);
        EXPECT_EQ(text_at(5, 10 + length, length), c.text);
        EXPECT_EQ(cursor_row(), 6);
        EXPECT_EQ(cursor_column(), 1);
    }
}

struct ScoreLineCase {
    long one, two;
    const char* text;
};

// Each number brings its own blanks, so the colon is printed bare: " 10 " and ":" and " 3 " join
// to " 10 : 3 ".
TEST_F(ScreenTest, ScoreLineIsNumberColonNumberOnOneCursor) {
    for (const ScoreLineCase& c : {ScoreLineCase{0, 0, " 0 : 0 "}, {10, 3, " 10 : 3 "}, {1, 12, " 1 : 12 "}}) {
        SCOPED_TRACE(c.text);
        const int length = static_cast<int>(std::string(c.text).size());
        reset_screen_state();
        set_text_colour(YELLOW);
        fill_box(0, 0, 640, 480);
        set_cursor(2, 37);
        print_number(c.one, NO_LINE_END);
        print_text(":", NO_LINE_END);
        print_number(c.two, LINE_END);
        EXPECT_EQ(text_at(2, 37, length), c.text);
        // Exactly that many cells were printed: the cells either side keep the yellow.
        EXPECT_EQ(surface().at(36 * CELL_WIDTH - 1, 20), YELLOW);
        EXPECT_EQ(surface().at((36 + length) * CELL_WIDTH, 20), YELLOW);
        // For seven characters the last cell ends at x = 43 * 8 - 1 = 343. It holds the trailing
        // blank, which must be black, while x = 344 is still yellow. Line y = 20 lies within text
        // row 2.
        EXPECT_EQ(surface().at((36 + length) * CELL_WIDTH - 1, 20), BLACK);
        EXPECT_EQ(cursor_row(), 3);
        EXPECT_EQ(cursor_column(), 1);
    }
}

struct CursorCase {
    const char* name;
    int row, column;
    std::string text;
    bool line_end;
    int row_after, column_after;
};

// Without a line end the column grows by the length of the text; with one, the row grows by one
// and the column returns to 1. The cursor may rest just outside the grid of 80 by 30, at column 81
// or row 31, and is neither wrapped nor held back.
const CursorCase CURSOR_CASES[] = {
    {"text without line end", 12, 34, "ABC", NO_LINE_END, 12, 37},
    {"text with line end", 12, 34, "ABC", LINE_END, 13, 1},
    {"empty text with line end", 7, 40, "", LINE_END, 8, 1},
    {"empty text without line end", 7, 40, "", NO_LINE_END, 7, 40},
    {"from the first cell", 1, 1, "X", NO_LINE_END, 1, 2},
    {"up to the last column", 4, 78, "XYZ", NO_LINE_END, 4, 81},
    {"line end on the last row", 30, 1, "Q", LINE_END, 31, 1},
};

TEST_F(ScreenTest, PrintTextMovesTheCursorOneColumnPerCharacter) {
    for (const CursorCase& c : CURSOR_CASES) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_cursor(c.row, c.column);
        print_text(c.text, c.line_end);
        EXPECT_EQ(cursor_row(), c.row_after);
        EXPECT_EQ(cursor_column(), c.column_after);
    }
}

TEST_F(ScreenTest, SetCursorColumnKeepsTheRow) {
    set_cursor(9, 33);
    set_cursor_column(5);
    EXPECT_EQ(cursor_row(), 9);
    EXPECT_EQ(cursor_column(), 5);
    // Printing after the move shows that the new column affects where text lands, not just what
    // cursor_column() returns.
    set_text_colour(WHITE);
    print_text("K", NO_LINE_END);
    EXPECT_EQ(text_at(9, 5, 1), "K");
}

TEST_F(ScreenTest, TextPastTheGridIsClippedAndNeverWraps) {
    set_text_colour(WHITE);
    set_cursor(4, 78);
    print_text("ABCDEFG", NO_LINE_END);  // D.. would be columns 81..84
    set_cursor(30, 79);
    print_text("HIJ", LINE_END);  // J would be column 81; then row 31
    print_text("KLMNOP", LINE_END);  // all of it on row 31
    set_cursor(0, 5);
    print_text("R", NO_LINE_END);
    set_cursor(-3, -3);
    print_text("STUVWXYZ", NO_LINE_END);  // columns -3..4 of a row above the grid
    EXPECT_EQ(text_at(4, 78, 3), "ABC");
    EXPECT_EQ(text_at(30, 79, 2), "HI");
    // Everything else is black: nothing wrapped to the next row or the top.
    EXPECT_TRUE(surface_is([](int x, int y) {
        // The two areas that hold visible text are compared with themselves and so pass here;
        // text_at() has checked their contents above. The rest of the surface must be black.
        const bool on_row_4 = y >= 48 && y < 64 && x >= 77 * CELL_WIDTH;
        const bool on_row_30 = y >= 464 && x >= 78 * CELL_WIDTH;
        return on_row_4 || on_row_30 ? int{surface().at(x, y)} : 0;
    }));
    // Guards against a run in which nothing at all was drawn.
    EXPECT_GT(count_colour(WHITE), 0);
}

// ---- colour, clearing and the changed flag -------------------------------------------

TEST_F(ScreenTest, CurrentColourPersistsAndClearingKeepsIt) {
    set_text_colour(CYAN);
    struct Clearing {
        const char* name;
        void (*clear)();
    };
    for (const Clearing& c :
         {Clearing{"clear_screen", clear_screen}, Clearing{"set_graphics_mode", set_graphics_mode}}) {
        SCOPED_TRACE(c.name);
        // Moves the cursor away and colours the surface first, so that the home position and the
        // black pixels found below are the work of the clearing call.
        set_cursor(20, 20);
        fill_box(0, 0, 640, 480);
        c.clear();
        EXPECT_EQ(current_colour(), CYAN);
        EXPECT_EQ(cursor_row(), 1);
        EXPECT_EQ(cursor_column(), 1);
        EXPECT_EQ(count_colour(BLACK), SCREEN_WIDTH * SCREEN_HEIGHT);
    }

    print_text("A", NO_LINE_END);  // a screen that sets no colour prints in the one left
    EXPECT_GT(count_colour(CYAN), 0);
}

TEST_F(ScreenTest, ResetPutsColourCursorAndSurfaceBack) {
    // Read right after the reset in SetUp, so it is the colour a reset leaves. The next line picks
    // a different one without depending on which colour that is.
    const int start_colour = current_colour();
    set_text_colour(start_colour == RED ? GREEN : RED);
    set_cursor(17, 44);
    fill_box(0, 0, 640, 480);
    reset_screen_state();
    EXPECT_EQ(current_colour(), start_colour);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(count_colour(BLACK), SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_TRUE(surface().changed);
}

struct ChangeCase {
    const char* name;
    std::function<void()> operation;
};

TEST_F(ScreenTest, EveryDrawingOperationMarksTheSurfaceChanged) {
    // Static, so that the lambdas below can use it without capturing it. The values are assigned
    // in a separate statement, so they are set afresh on each run of the test.
    static ImageBlock block;
    block = ImageBlock{2, 2, {1, 2, 3, 4}};
    const ChangeCase cases[] = {
        {"set_graphics_mode", [] { set_graphics_mode(); }},
        {"clear_screen", [] { clear_screen(); }},
        {"draw_line", [] { draw_line(1, 1, 30, 9); }},
        {"draw_box", [] { draw_box(1, 1, 30, 9); }},
        {"fill_box", [] { fill_box(1, 1, 30, 9); }},
        {"flood_fill", [] { flood_fill(5, 5, 3); }},
        {"draw_ellipse", [] { draw_ellipse(100, 100, 30, 0.9); }},
        {"paste_block_xor", [] { paste_block_xor(10, 10, block); }},
        {"print_text", [] { print_text("A", NO_LINE_END); }},
        {"print_number", [] { print_number(5, NO_LINE_END); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_screen_state();
        set_text_colour(WHITE);
        // The reset above leaves the flag set, so it has to be cleared here, as the last step
        // before the operation, or the check would pass without the operation doing anything.
        surface().changed = false;
        const Pixels before = snapshot();
        c.operation();
        EXPECT_TRUE(surface().changed);
        // Clearing a surface that is already black changes no pixel, so these two can be judged by
        // the flag alone.
        if (std::string(c.name) != "set_graphics_mode" && std::string(c.name) != "clear_screen") {
            EXPECT_NE(snapshot(), before);  // and it did draw something
        }
    }
}

// ---- PNG files ---------------------------------------------------------------------

class PngTest : public ScreenTest {
protected:
    // The base class is set up first and torn down last, so the PNG tests start from the same
    // clean state as the others.
    void SetUp() override {
        ScreenTest::SetUp();
        // The process id keeps test processes that run at the same time from using one another's
        // file. Tests within one process run in turn and can share the name.
        path_ = (std::filesystem::temp_directory_path() / ("kruxola_png_" + std::to_string(::getpid()) + ".png")).string();
    }
    void TearDown() override {
        // Removing a file that does not exist is no error for this function, so a test may delete
        // its file itself.
        std::filesystem::remove(path_);
        ScreenTest::TearDown();
    }
    std::string path_;
};

TEST_F(PngTest, RoundTripKeepsEveryPixel) {
    draw_colourful_picture();
    set_text_colour(WHITE);
    set_cursor(3, 23);
    print_text(" * * * Welcome to the KRUXOLA * * * ", LINE_END);
    const Pixels drawn = snapshot();
    sim::write_png(path_, surface());

    reset_screen_state();
    // Confirms that the picture is gone, so that the match at the end can come only from the file.
    ASSERT_EQ(count_colour(BLACK), SCREEN_WIDTH * SCREEN_HEIGHT);
    ASSERT_TRUE(sim::read_png(path_, surface()));
    EXPECT_TRUE(surface_is(drawn));
}

TEST_F(PngTest, FileIsAPalettisedPngWithTheSixteenColours) {
    sim::write_png(path_, surface());
    std::ifstream in(path_, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Signature 8, header chunk 25 (length 4, type 4, data 13, CRC 4) and palette chunk 60 (12
    // plus 16 * 3). An ASSERT, because the fixed offsets below need at least this many bytes.
    ASSERT_GT(bytes.size(), 8u + 25u + 60u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // Numbers in a PNG are stored high byte first: 0x0280 is 640 and 0x01e0 is 480. The length is
    // given explicitly because the text contains zero bytes, which would otherwise end it.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));  // 640 x 480
    EXPECT_EQ(bytes[24], 8);                                                   // bits per pixel
    EXPECT_EQ(bytes[25], 3);                                                   // palette indices
    EXPECT_EQ(bytes.substr(33, 8), std::string("\0\0\0\x30PLTE", 8));         // 16 entries
    // The palette data starts at 41 = 33 + 8, after the chunk's length and type. Each entry takes
    // three bytes, so entry 9 starts at 68.
    EXPECT_EQ(bytes.substr(41 + 3 * 9, 3), "\x55\x55\xff");                   // light blue
    // The end chunk carries no data: a zero length, its type and its CRC make 12 bytes, and
    // nothing may follow it.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
}

struct DamageCase {
    const char* name;
    // Edits the file's bytes in memory; the test then writes them to disk.
    std::function<void(std::string&)> damage;
};

TEST_F(PngTest, DamagedFilesAreRefusedAndLeaveTheSurfaceAlone) {
    draw_colourful_picture();
    sim::write_png(path_, surface());
    std::string good;
    {
        std::ifstream in(path_, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Offset 29 is the first byte of the header's CRC: signature 8, length and type 8, data 13.
    // Cutting 12 bytes takes off exactly the end chunk and leaves the rest of the file whole.
    const DamageCase cases[] = {
        {"bad signature", [](std::string& b) { b[1] = 'Q'; }},
        {"header CRC wrong", [](std::string& b) { b[29] = static_cast<char>(b[29] ^ 1); }},
        {"pixel data altered", [](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x40); }},
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }},
        {"no end chunk", [](std::string& b) { b.resize(b.size() - 12); }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so the faults do not add up.
        std::string bytes = good;
        c.damage(bytes);
        {
            // The block closes the stream, which writes the bytes out before read_png opens the
            // file.
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        reset_screen_state();
        // A uniform colour that the stored picture does not share shows whether a failed read has
        // written anything, even a few rows before it found the damage.
        set_text_colour(MAGENTA);
        fill_box(0, 0, 640, 480);
        EXPECT_FALSE(sim::read_png(path_, surface()));
        EXPECT_EQ(count_colour(MAGENTA), SCREEN_WIDTH * SCREEN_HEIGHT);
    }
    // The last case is a file that does not exist; it must be reported by the return value like
    // the damaged ones.
    std::filesystem::remove(path_);
    EXPECT_FALSE(sim::read_png(path_, surface()));
}

}  // namespace
