// The vocabulary both programs draw their screens in: pictures written as
// tables of fills, lines and texts, the bands a full screen stands in, the
// press areas of framed items and the step through a list round its ends.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/screen.hpp"

namespace platform {

// A box filled in one colour.
struct Fill {
    int colour;
    int x1, y1, x2, y2;
};

// A line from (x1, y1) to (x2, y2), or the outline of the box with those
// corners.
struct Line {
    int x1, y1, x2, y2;
};

// A text at a row and column of the text grid, from 1.
struct Text {
    int row, column;
    std::string_view text;
};

inline void fill(const Fill& f) {
    set_text_colour(f.colour);
    fill_box(f.x1, f.y1, f.x2, f.y2);
}

inline void fill_all(std::span<const Fill> fills) {
    for (const Fill& f : fills) fill(f);
}

// In the current colour.
inline void draw_lines(std::span<const Line> lines) {
    for (const Line& l : lines) draw_line(l.x1, l.y1, l.x2, l.y2);
}

// In the current colour.
inline void draw_outline(const Line& corners) { draw_box(corners.x1, corners.y1, corners.x2, corners.y2); }

// In the current colour, ending the line as the game's prints do.
inline void print_at(int row, int column, std::string_view text) {
    set_cursor(row, column);
    print_text(text, LINE_END);
}

inline void print_at(const Text& t) { print_at(t.row, t.column, t.text); }

// The rims every full screen stands in, each inside the one before: dark
// grey, light grey, yellow.  The first covers the whole surface, so such a
// screen may be drawn over anything.
constexpr Fill SCREEN_RIMS[] = {
    {DARK_GREY, 0, 0, 640, 480},
    {LIGHT_GREY, 5, 5, 635, 475},
    {YELLOW, 20, 20, 620, 460},
};
// The field inside the rims, in the colour of the screen's choice.
constexpr Fill screen_field(int colour) { return {colour, 25, 25, 615, 455}; }

inline void draw_screen_bands(int field_colour) {
    fill_all(SCREEN_RIMS);
    fill(screen_field(field_colour));
}

// A panel on a full screen: a light blue rim, a blue rim and a black field,
// and on the field a blue outline tied to the field's corners by four
// diagonals.
struct Panel {
    std::array<Fill, 3> rims;  // the field last
    Line outline;
    std::array<Line, 4> ties;
};
constexpr Panel panel_within(int x1, int y1, int x2, int y2) {
    const Line field = {x1 + 7, y1 + 7, x2 - 7, y2 - 7};
    const Line outline = {field.x1 + 20, field.y1 + 20, field.x2 - 20, field.y2 - 20};
    return Panel{{{{LIGHT_BLUE, x1, y1, x2, y2},
                   {BLUE, x1 + 2, y1 + 2, x2 - 3, y2 - 2},
                   {BLACK, field.x1, field.y1, field.x2, field.y2}}},
                 outline,
                 {{{field.x1, field.y1, outline.x1, outline.y1},
                   {field.x2, field.y2, outline.x2, outline.y2},
                   {field.x1, field.y2, outline.x1, outline.y2},
                   {field.x2, field.y1, outline.x2, outline.y1}}}};
}

// The highlight frame round an item or a button.  A press belongs to it only
// strictly inside: one on the frame's own lines is no press on it.
struct Frame {
    int left, top, right, bottom;
    constexpr bool holds(int x, int y) const { return x > left && x < right && y > top && y < bottom; }
};

// In the current colour.
inline void draw_frame(const Frame& f) { draw_box(f.left, f.top, f.right, f.bottom); }

// Takes away a frame that stands alone on a black field: a fill in black
// from its corner takes exactly the frame, and does nothing where none is.
inline void erase_frame(const Frame& f) { flood_fill(f.left, f.top, BLACK); }

// Item 1..count of a list stepped by direction (+1 or -1), round the ends.
constexpr int step_round(int item, int direction, int count) { return (item - 1 + direction + count) % count + 1; }

}  // namespace platform
