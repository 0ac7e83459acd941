/*
 * Turns the pixels of platform::surface() back into text, frames, marks and arrows for the tests.
 * Text goes by character cells: cell_bits reduces a cell to a bitmap, which text_at looks up in a
 * table made from the font and text_is compares with the font directly. The menu, box and board
 * readers test pixels at fixed places instead, so they have to follow the program's screen layout.
 * Apart from the glyph table nothing is kept between calls, and each reading shows the surface as
 * it is at that moment.
 */
#include "support/screen_reader.hpp"

#include <cstdint>
#include <map>

#include "game/board.hpp"
#include "platform/screen.hpp"

namespace reader {

namespace {

using Glyph = std::array<std::uint8_t, 16>;

// Maps a glyph's bitmap to its character. It is built from the font on the first call and reused
// after that.
const std::map<Glyph, char>& glyph_table() {
    static const std::map<Glyph, char> table = [] {
        std::map<Glyph, char> t;
        // Printable ASCII only, so that a shape shared with another code
        // reads as the ordinary character.
        for (int c = 32; c < 127; ++c) {
            Glyph g{};
            for (int r = 0; r < 16; ++r) g[static_cast<std::size_t>(r)] = platform::FONT_8X16[c][r];
            // emplace keeps the entry already there, so of two printable characters with the same
            // shape the lower code is the one read.
            t.emplace(g, static_cast<char>(c));
        }
        return t;
    }();
    return table;
}

bool on_screen(int row, int column) {
    return row >= 1 && row <= platform::TEXT_ROWS && column >= 1 && column <= platform::TEXT_COLUMNS;
}

// The cell's pixels as glyph rows: a bit for every pixel not black.
Glyph cell_bits(int row, int column) {
    // The caller has checked the cell with on_screen. With cells of 8 x 16 pixels, row 3 and
    // column 36 start at x 280, y 32.
    const platform::Surface& s = platform::surface();
    Glyph g{};
    const int x0 = (column - 1) * platform::CELL_WIDTH;
    const int y0 = (row - 1) * platform::CELL_HEIGHT;
    for (int r = 0; r < platform::CELL_HEIGHT; ++r) {
        std::uint8_t bits = 0;
        for (int b = 0; b < platform::CELL_WIDTH; ++b) {
            // The leftmost pixel goes into the highest bit, as in the font, so the rows compare
            // directly with FONT_8X16.
            if (s.at(x0 + b, y0 + r) != 0) bits |= static_cast<std::uint8_t>(0x80 >> b);
        }
        g[static_cast<std::size_t>(r)] = bits;
    }
    return g;
}

}  // namespace

// A cell that cannot be read still adds a '?', so the result has one character per cell and
// positions in it match columns. A length of zero or less gives an empty string.
std::string text_at(int row, int column, int length) {
    std::string out;
    const auto& table = glyph_table();
    for (int c = column; c < column + length; ++c) {
        if (!on_screen(row, c)) {
            out += '?';
            continue;
        }
        const auto it = table.find(cell_bits(row, c));
        out += it == table.end() ? '?' : it->second;
    }
    return out;
}

// Compares with the font itself rather than through the table, so codes outside printable ASCII
// work and characters sharing a shape match each other. Empty text matches anywhere.
bool text_is(int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = column + static_cast<int>(i);
        if (!on_screen(row, c)) return false;
        const Glyph g = cell_bits(row, c);
        for (int r = 0; r < platform::CELL_HEIGHT; ++r) {
            // Without the cast a code above 127 could become a negative index where char is
            // signed.
            if (g[static_cast<std::size_t>(r)] != platform::FONT_8X16[static_cast<unsigned char>(text[i])][r]) return false;
        }
    }
    return true;
}

bool glyph_in_colour(int row, int column, unsigned char ch, int colour) {
    if (!on_screen(row, column)) return false;
    const platform::Surface& s = platform::surface();
    const int x0 = (column - 1) * platform::CELL_WIDTH;
    const int y0 = (row - 1) * platform::CELL_HEIGHT;
    for (int r = 0; r < platform::CELL_HEIGHT; ++r) {
        const std::uint8_t bits = platform::FONT_8X16[ch][r];
        for (int b = 0; b < platform::CELL_WIDTH; ++b) {
            // Takes the bits from the highest down: in a row of 0x18, pixels 3 and 4 are wanted in
            // the colour and the other six black.
            const int want = ((bits >> (7 - b)) & 1) != 0 ? colour : 0;
            if (s.at(x0 + b, y0 + r) != want) return false;
        }
    }
    return true;
}

// Scans row by row from the top left and reports the first pixel that is not black, so a cell of
// several colours yields just that one.
int text_colour_at(int row, int column) {
    const platform::Surface& s = platform::surface();
    const int x0 = (column - 1) * platform::CELL_WIDTH;
    const int y0 = (row - 1) * platform::CELL_HEIGHT;
    for (int y = y0; y < y0 + platform::CELL_HEIGHT; ++y) {
        for (int x = x0; x < x0 + platform::CELL_WIDTH; ++x) {
            if (const int p = s.at(x, y); p != 0) return p;
        }
    }
    return -1;
}

// The topmost match wins when several rows hold the text.
int row_with(std::string_view text) {
    for (int row = 1; row <= platform::TEXT_ROWS; ++row) {
        if (text_is(row, 1, text)) return row;
    }
    return 0;
}

// A row off the screen reads as question marks and so does not count as blank.
bool row_blank(int row) { return text_at(row, 1, platform::TEXT_COLUMNS) == std::string(platform::TEXT_COLUMNS, ' '); }

bool prompt_shown() { return text_is(28, 5, PROMPT); }

std::optional<std::pair<long, long>> score_line() {
    const std::string text = text_at(3, 36, 25);
    std::size_t i = 0;
    // Reads one number from position i and moves past its closing blank. The sign place is a
    // single character: " 12 :-3 " gives 12 and -3, but " 12 : -3 " is refused because a minus
    // follows the blank.
    auto number = [&](long& out) {
        bool negative = false;
        if (i < text.size() && (text[i] == ' ' || text[i] == '-')) negative = text[i++] == '-';
        const std::size_t from = i;
        long v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
        // The blank after the digits is required, so a number running into the end of the 25 cells
        // is refused rather than read short.
        if (i == from || i >= text.size() || text[i] != ' ') return false;
        ++i;
        out = negative ? -v : v;
        return true;
    };
    long one = 0, two = 0;
    if (!number(one)) return std::nullopt;
    if (i >= text.size() || text[i] != ':') return std::nullopt;
    ++i;
    if (!number(two)) return std::nullopt;
    return std::make_pair(one, two);
}

// Both corners belong to the outline, and a single pixel of another colour makes it false.
bool outline_in(const Outline& o, int colour) {
    const platform::Surface& s = platform::surface();
    for (int x = o.left; x <= o.right; ++x) {
        if (s.at(x, o.top) != colour || s.at(x, o.bottom) != colour) return false;
    }
    for (int y = o.top; y <= o.bottom; ++y) {
        if (s.at(o.left, y) != colour || s.at(o.right, y) != colour) return false;
    }
    return true;
}

// The -1 takes the place of the broken item in the order: item 2 framed and item 3 half erased
// give {2, -1}. An empty result means that all four outlines are black.
std::vector<int> framed_items() {
    std::vector<int> items;
    for (int i = 0; i < 4; ++i) {
        const Outline& o = MENU_FRAMES[static_cast<std::size_t>(i)];
        if (outline_in(o, platform::LIGHT_RED)) {
            items.push_back(i + 1);
        } else if (!outline_in(o, platform::BLACK)) {
            items.push_back(-1);
        }
    }
    return items;
}

// The title and both button labels must be there, otherwise the box counts as closed. A button
// counts as framed only while the other's outline is wholly black, so two frames, none or a
// partial one give broken.
Box box_state(std::string_view title) {
    if (!text_is(13, 34, title) || !text_is(16, 35, "Yes") || !text_is(16, 44, "No")) return Box::closed;
    const bool yes = outline_in(YES_FRAME, platform::CYAN);
    const bool no = outline_in(NO_FRAME, platform::CYAN);
    const bool yes_black = outline_in(YES_FRAME, platform::BLACK);
    const bool no_black = outline_in(NO_FRAME, platform::BLACK);
    if (yes && no_black) return Box::yes_framed;
    if (no && yes_black) return Box::no_framed;
    return Box::broken;
}

// Cells count down each column: the quotient picks the column and the remainder the row, 120
// pixels apart. Cell 6 gives 5 / 3 = 1 and 5 % 3 = 2, so its corner is at 280, 340.
Point paste_point(int digit) {
    const int c = game::cell_of_digit(digit);
    return Point{160 + 120 * ((c - 1) / 3), 100 + 120 * ((c - 1) % 3)};
}

Point cell_centre(int digit) {
    const Point p = paste_point(digit);
    return Point{p.x + 30, p.y + 30};
}

// Counts colours over all 61 x 61 pixels instead of comparing shapes, so an incomplete cross still
// reads as 'X'.
char mark_at(int digit) {
    const platform::Surface& s = platform::surface();
    const Point p = paste_point(digit);
    int magenta = 0, green = 0, other = 0;
    for (int y = p.y; y <= p.y + 60; ++y) {
        for (int x = p.x; x <= p.x + 60; ++x) {
            const int c = s.at(x, y);
            if (c == platform::MAGENTA) {
                ++magenta;
            } else if (c == platform::LIGHT_GREEN) {
                ++green;
            } else if (c != platform::BLACK && c != platform::BROWN) {
                ++other;
            }
        }
    }
    // Tested first, so that one pixel of a foreign colour outweighs any number of proper ones.
    if (other > 0 || (magenta > 0 && green > 0)) return '?';
    if (magenta > 0) return 'X';
    if (green > 0) return 'O';
    return '.';
}

// Both probes of a side must be light green; an arrow showing at only one of them counts as not
// drawn.
char arrow() {
    const platform::Surface& s = platform::surface();
    const bool left = s.at(75, 250) == platform::LIGHT_GREEN && s.at(75, 225) == platform::LIGHT_GREEN;
    const bool right = s.at(555, 245) == platform::LIGHT_GREEN && s.at(555, 235) == platform::LIGHT_GREEN;
    if (left && right) return '2';
    return left ? 'L' : right ? 'R' : '-';
}

namespace {

// Two points on the centre line of each win stroke, outside every mark image.
constexpr std::array<std::array<int, 4>, game::WIN_LINE_COUNT> STROKE_PROBES = {{
    {150, 130, 470, 130},
    {150, 250, 470, 250},
    {150, 370, 470, 370},
    {190, 90, 190, 410},
    {310, 90, 310, 410},
    {430, 90, 430, 410},
    {150, 90, 470, 410},
    {150, 410, 470, 90},
}};

}  // namespace

// line counts from 0 and must be below game::WIN_LINE_COUNT. Both ends are probed, so a stroke
// that reaches only one of them does not count.
bool stroke_drawn(int line) {
    const auto& p = STROKE_PROBES[static_cast<std::size_t>(line)];
    const platform::Surface& s = platform::surface();
    return s.at(p[0], p[1]) == platform::BROWN && s.at(p[2], p[3]) == platform::BROWN;
}

}  // namespace reader
