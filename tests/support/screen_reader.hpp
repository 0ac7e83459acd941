// Reading the program's screen back, for every test: text cells, outlines,
// the Yes/No box, the score line and the board.  Everything here looks at
// the surface only, never at the program's state, so that a reading says
// what a player would see.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reader {

// ---- Text cells -------------------------------------------------------------------

// The characters printed in the given cells (rows and columns from 1), read
// back from the glyphs in any colour on black; a blank cell reads as ' ',
// an unknown pattern (or a cell off the screen) as '?'.
std::string text_at(int row, int column, int length);
// Whether the cells show text, glyph by glyph (any code, any colour on black).
bool text_is(int row, int column, std::string_view text);
// Whether the cell shows the glyph of code ch exactly: its pixels in the
// colour, the rest black.
bool glyph_in_colour(int row, int column, unsigned char ch, int colour);
// The colour of the glyph pixels of the cell (-1 when the cell is blank).
int text_colour_at(int row, int column);

// The row holding text at column 1, 0 when none does.
int row_with(std::string_view text);
bool row_blank(int row);

inline constexpr std::string_view PROMPT = "PRESS SPACE BAR TO CONTINUE . . .";
inline constexpr std::string_view CREDIT = "This game is programed by Drelvanosky.";
inline constexpr std::string_view EXIT_TITLE = "  EXIT GAME ?  ";
inline constexpr std::string_view GIVE_UP_TITLE = "   GIVE UP  ?  ";

// The continue prompt under the board.
bool prompt_shown();

// The two numbers of the score line from row 3, column 36, when it reads as
// one: blank or sign, digits, blank, colon, blank or sign, digits, blank.
std::optional<std::pair<long, long>> score_line();

// ---- Outlines ---------------------------------------------------------------------

// The corners of a one-pixel outline.
struct Outline {
    int left, top, right, bottom;
};

// Every pixel of the outline has the colour.
bool outline_in(const Outline& o, int colour);

inline constexpr std::array<Outline, 4> MENU_FRAMES = {{
    {250, 172, 400, 192},
    {250, 204, 400, 224},
    {250, 236, 400, 256},
    {250, 268, 400, 288},
}};
inline constexpr Outline YES_FRAME = {250, 235, 315, 259};
inline constexpr Outline NO_FRAME = {320, 235, 385, 259};

// The menu items whose highlight frame is on the screen, in light red, in
// ascending order; an item whose outline is black counts as unframed, and
// anything else (a half-erased frame) as a broken screen, reported as -1.
std::vector<int> framed_items();

// Which button of an open box is framed.
enum class Box { closed, yes_framed, no_framed, broken };
// The box with this title, its two buttons and exactly one of them framed.
Box box_state(std::string_view title);

// ---- The board --------------------------------------------------------------------

struct Point {
    int x, y;
};
// Top-left corner of the 61 x 61 mark image in the cell of keypad digit d,
// and the cell's centre.
Point paste_point(int digit);
Point cell_centre(int digit);

// The mark drawn in digit d's cell: 'X' a cross (magenta only), 'O' a ring
// (light green only), '.' nothing, '?' anything else (two marks xor-ed,
// say).  The brown win stroke may cross either.
char mark_at(int digit);

// Which side's turn arrow is drawn: 'L', 'R', '-' for none, '2' for both.
char arrow();

// Whether the brown stroke of win line l (game::WIN_LINE_CELLS order) is drawn.
bool stroke_drawn(int line);

}  // namespace reader
