// The 640 x 480, 16-colour drawing surface with its 80 x 30 text grid.
//
// The operations keep two pieces of program-wide state between calls, the
// current colour and the text cursor, exactly as the game expects: a screen
// that prints without choosing a colour prints in the colour the screen
// before it left.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int TEXT_ROWS = 30;
constexpr int TEXT_COLUMNS = 80;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;

// Indices of the standard 16-colour PC palette.
enum Colour : std::uint8_t {
    BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6, LIGHT_GREY = 7,
    DARK_GREY = 8, LIGHT_BLUE = 9, LIGHT_GREEN = 10, LIGHT_CYAN = 11, LIGHT_RED = 12,
    LIGHT_MAGENTA = 13, YELLOW = 14, WHITE = 15,
};

// The default VGA palette as 0xRRGGBB, for presenting the surface.
extern const std::array<std::uint32_t, 16> PALETTE_RGB;

// The 8 x 16 glyphs in code page 437 order, one byte per row, bit 7 leftmost.
extern const std::uint8_t FONT_8X16[256][16];

// Every pixel's colour index, row by row.
struct Surface {
    std::array<std::uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> pixels{};
    // Set by every operation that may have changed a pixel; the host clears
    // it when it presents.  False here, so that the surface is all zero bytes
    // and takes no room in the program file.
    bool changed = false;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)]; }
};

// A captured rectangle of the surface.
struct ImageBlock {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height colour indices, row by row
};

Surface& surface();


// Line-end choices of print_text and print_number.
constexpr bool LINE_END = true;
constexpr bool NO_LINE_END = false;

void set_graphics_mode();
void clear_screen();
void set_text_colour(int colour);
int current_colour();

// All corners inclusive and in either order; anything off the surface is
// clipped.
void draw_line(int x1, int y1, int x2, int y2);
void draw_box(int x1, int y1, int x2, int y2);
void fill_box(int x1, int y1, int x2, int y2);
void flood_fill(int x, int y, int fill_colour);
void draw_ellipse(int centre_x, int centre_y, int radius, double aspect);
ImageBlock capture_block(int x1, int y1, int x2, int y2);
void paste_block_xor(int x, int y, const ImageBlock& block);

void set_cursor(int row, int column);
void set_cursor_column(int column);
int cursor_row();
int cursor_column();
void print_text(std::string_view text, bool line_end);
void print_number(long number, bool line_end);

// The number text form: sign or blank, digits, one trailing blank.
std::string number_text(long number);

// Puts the surface, colour and cursor back to their state at start-up.
void reset_screen_state();

}  // namespace platform
