#include "game/game_screen.hpp"

#include "game/board.hpp"
#include "game/pointer.hpp"
#include "platform/picture.hpp"

namespace game {

using namespace platform;

GameScreen& game_screen() {
    static GameScreen g;
    return g;
}

namespace {

// The cross icon: two thick crossing bars, each drawn as its centre line,
// two parallel side lines 5 pixels off and short ticks closing the ends.
constexpr Line CROSS_ICON[14] = {
    {45, 75, 105, 135}, {105, 75, 45, 135}, {45, 75, 50, 75},   {45, 75, 45, 80},   {105, 135, 105, 130},
    {105, 135, 100, 135}, {105, 75, 105, 80}, {105, 75, 100, 75}, {45, 135, 45, 130}, {45, 135, 50, 135},
    {50, 75, 105, 130}, {45, 80, 100, 135}, {105, 80, 50, 135}, {100, 75, 45, 130},
};

// Top-left corner of the 61 x 61 mark image in the cell of keypad digit d.
struct Point {
    int x, y;
};
Point paste_point(int digit) {
    const CellPlace p = place_of_digit(digit);
    return Point{BOARD_LEFT + 30 + CELL_PIXELS * p.column, BOARD_TOP + 30 + CELL_PIXELS * p.row};
}

// The column or row 0..2 whose open band holds v, -1 on a line or outside.
int band_of(int v, int low) {
    for (int i = 0; i < 3; ++i) {
        const int from = low + CELL_PIXELS * i;
        if (v > from && v < from + CELL_PIXELS) return i;
    }
    return -1;
}

void paste_both_passes(std::array<int, 10>& slots, bool empty_them) {
    for (const int mark : {MARK_ONE, MARK_TWO}) {
        for (int d = 1; d <= 9; ++d) {
            int& slot = slots[static_cast<std::size_t>(d)];
            if (slot != mark) continue;
            paste_mark(d, mark);
            if (empty_them) slot = EMPTY;
        }
    }
}

}  // namespace

void draw_game_frame(Mode mode) {
    clear_screen();
    draw_screen_bands(BLACK);

    set_text_colour(CYAN);
    draw_box(BOARD_LEFT, BOARD_TOP, BOARD_RIGHT, BOARD_BOTTOM);
    for (const int i : {1, 2}) {
        draw_line(BOARD_LEFT + CELL_PIXELS * i, BOARD_TOP, BOARD_LEFT + CELL_PIXELS * i, BOARD_BOTTOM);
    }
    for (const int i : {1, 2}) {
        draw_line(BOARD_LEFT, BOARD_TOP + CELL_PIXELS * i, BOARD_RIGHT, BOARD_TOP + CELL_PIXELS * i);
    }

    set_text_colour(MAGENTA);
    draw_lines(CROSS_ICON);
    game_screen().mark_one_image = capture_block(45, 75, 105, 135);

    set_cursor(3, 5);
    print_text("FIRST PLAYER", LINE_END);

    set_text_colour(LIGHT_GREEN);
    if (mode == Mode::one_player) {
        set_cursor(3, 67);
        print_text("COMPUTER", LINE_END);
    } else {
        set_cursor(3, 63);
        print_text("SECOND PLAYER", LINE_END);
    }

    // An upright and a flat ellipse around one centre make a thick ring.
    draw_ellipse(560, 105, 30, 1.1);
    draw_ellipse(560, 105, 30, 0.9);
    game_screen().mark_two_image = capture_block(530, 75, 590, 135);
}

int cell_at(int x, int y) {
    const int column = band_of(x, BOARD_LEFT);
    const int row = band_of(y, BOARD_TOP);
    if (column < 0 || row < 0) return 0;
    return cell_index({column, row});
}

void print_score_line() {
    set_cursor(3, 36);
    print_number(series().score_one, NO_LINE_END);
    print_text(":", NO_LINE_END);
    print_number(series().score_two, LINE_END);
}

void print_player(int colour, int column, std::string_view name, std::string_view control) {
    set_text_colour(colour);
    set_cursor(11, column);
    print_text(name, LINE_END);
    // The line end has moved the cursor to row 12.
    set_cursor_column(column);
    print_text(control, LINE_END);
}

void paste_mark(int digit, int mark) {
    const Point p = paste_point(digit);
    const GameScreen& g = game_screen();
    paste_block_xor(p.x, p.y, mark == MARK_ONE ? g.mark_one_image : g.mark_two_image);
}

void redraw_pending_marks() { paste_both_passes(game_screen().pending_marks, true); }

void take_board_snapshot() {
    for (int d = 1; d <= 9; ++d) {
        game_screen().board_snapshot[static_cast<std::size_t>(d)] =
            series().board.cell[static_cast<std::size_t>(cell_of_digit(d))];
    }
}

void redraw_board_snapshot() { paste_both_passes(game_screen().board_snapshot, false); }

namespace {

// A turn arrow: a shaft outlined as a box, a head of three lines, and the
// two points its fill starts from (shaft, then head).
struct TurnArrow {
    Line shaft;
    std::array<Line, 3> head;
    int shaft_x, shaft_y, head_x, head_y;
};
constexpr TurnArrow LEFT_ARROW = {
    {65, 240, 85, 275}, {{{55, 240, 95, 240}, {55, 240, 75, 220}, {75, 220, 95, 240}}}, 75, 250, 75, 225};
constexpr TurnArrow RIGHT_ARROW = {
    {550, 240, 570, 275}, {{{540, 240, 580, 240}, {540, 240, 560, 220}, {560, 220, 580, 240}}}, 555, 245, 555, 235};

// Each arrow is one solid light green shape on black, so a flood fill in
// black started on it removes it whole, and does nothing when it is absent.
void show_turn_arrow(const TurnArrow& shown, const TurnArrow& hidden) {
    hide_pointer();
    flood_fill(hidden.shaft_x, hidden.shaft_y, BLACK);
    set_text_colour(LIGHT_GREEN);
    draw_outline(shown.shaft);
    draw_lines(shown.head);
    flood_fill(shown.shaft_x, shown.shaft_y, LIGHT_GREEN);
    flood_fill(shown.head_x, shown.head_y, LIGHT_GREEN);
    show_pointer();
}

}  // namespace

void show_turn_arrow_left() { show_turn_arrow(LEFT_ARROW, RIGHT_ARROW); }

void show_turn_arrow_right() { show_turn_arrow(RIGHT_ARROW, LEFT_ARROW); }

}  // namespace game
