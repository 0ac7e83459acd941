// The title screen: a frame of bands, the welcome line, and the panel that
// carries the four menu items with the first one framed.
#include <string_view>

#include "platform/screen.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

using namespace platform;

struct Fill {
    int colour;
    int x1, y1, x2, y2;
};

struct Text {
    int row, column;
    std::string_view text;
};

struct Line {
    int x1, y1, x2, y2;
};

// The bands: each box inside the one before.  The first covers the whole
// surface, so the title screen may be drawn over anything.
constexpr Fill BANDS[] = {
    {DARK_GREY, 0, 0, 640, 480},
    {LIGHT_GREY, 5, 5, 635, 475},
    {YELLOW, 20, 20, 620, 460},
    {DARK_GREY, 25, 25, 615, 455},
};

constexpr Text WELCOME = {3, 23, " * * * Welcome to the KRUXOLA * * * "};

// The menu panel: light blue rim, blue rim, black field.
constexpr Fill PANEL[] = {
    {LIGHT_BLUE, 165, 120, 475, 340},
    {BLUE, 167, 122, 472, 338},
    {BLACK, 172, 127, 468, 333},
};

constexpr Text PANEL_TITLE = {9, 33, "This is  KRUXOLA !"};

// The inner outline, and the diagonals from the corners of the black field
// to the corners of that outline.
constexpr Line OUTLINE = {192, 147, 448, 313};
constexpr Line DIAGONALS[] = {
    {172, 127, 192, 147},
    {468, 333, 448, 313},
    {172, 333, 192, 313},
    {468, 127, 448, 147},
};

constexpr Text ITEMS[] = {
    {12, 34, "ONE PLAYER MODE"},
    {14, 34, "TWO PLAYER MODE"},
    {16, 34, "CONTROL SETUP"},
    {18, 34, "EXIT GAME"},
};

// The highlight frame of item 1; the menu draws all its frames in the
// colour this screen leaves current.
constexpr Line FIRST_ITEM_FRAME = {250, 172, 400, 192};

void fill(const Fill& f) {
    set_text_colour(f.colour);
    fill_box(f.x1, f.y1, f.x2, f.y2);
}

void print_at(const Text& t) {
    set_cursor(t.row, t.column);
    print_text(t.text, LINE_END);
}

}  // namespace

void draw_title_screen() {
    for (const Fill& band : BANDS) fill(band);

    set_text_colour(LIGHT_BLUE);
    print_at(WELCOME);

    for (const Fill& part : PANEL) fill(part);

    set_text_colour(YELLOW);
    print_at(PANEL_TITLE);

    set_text_colour(BLUE);
    draw_box(OUTLINE.x1, OUTLINE.y1, OUTLINE.x2, OUTLINE.y2);
    for (const Line& d : DIAGONALS) draw_line(d.x1, d.y1, d.x2, d.y2);

    set_text_colour(LIGHT_RED);
    for (const Text& item : ITEMS) print_at(item);
    draw_box(FIRST_ITEM_FRAME.x1, FIRST_ITEM_FRAME.y1, FIRST_ITEM_FRAME.x2, FIRST_ITEM_FRAME.y2);
}

}  // namespace shell
