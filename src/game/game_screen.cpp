#include "game/game_screen.hpp"

#include "game/board.hpp"
#include "game/pointer.hpp"

namespace game {

using namespace platform;

GameScreen& game_screen() {
    static GameScreen g;
    return g;
}

namespace {

struct Segment {
    int x1, y1, x2, y2;
};

// The cross icon: two thick crossing bars, each drawn as its centre line,
// two parallel side lines 5 pixels off and short ticks closing the ends.
constexpr Segment CROSS_ICON[14] = {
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
    set_text_colour(DARK_GREY);
    fill_box(0, 0, 640, 480);
    set_text_colour(LIGHT_GREY);
    fill_box(5, 5, 635, 475);
    set_text_colour(YELLOW);
    fill_box(20, 20, 620, 460);
    set_text_colour(BLACK);
    fill_box(25, 25, 615, 455);

    set_text_colour(CYAN);
    draw_box(BOARD_LEFT, BOARD_TOP, BOARD_RIGHT, BOARD_BOTTOM);
    for (const int i : {1, 2}) {
        draw_line(BOARD_LEFT + CELL_PIXELS * i, BOARD_TOP, BOARD_LEFT + CELL_PIXELS * i, BOARD_BOTTOM);
    }
    for (const int i : {1, 2}) {
        draw_line(BOARD_LEFT, BOARD_TOP + CELL_PIXELS * i, BOARD_RIGHT, BOARD_TOP + CELL_PIXELS * i);
    }

    set_text_colour(MAGENTA);
    for (const Segment& s : CROSS_ICON) draw_line(s.x1, s.y1, s.x2, s.y2);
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

// Each arrow is one solid light green shape on black, so a flood fill in
// black started on it removes it whole, and does nothing when it is absent.
void show_turn_arrow_left() {
    hide_pointer();
    flood_fill(555, 245, BLACK);
    set_text_colour(LIGHT_GREEN);
    draw_box(65, 240, 85, 275);
    draw_line(55, 240, 95, 240);
    draw_line(55, 240, 75, 220);
    draw_line(75, 220, 95, 240);
    flood_fill(75, 250, LIGHT_GREEN);
    flood_fill(75, 225, LIGHT_GREEN);
    show_pointer();
}

void show_turn_arrow_right() {
    hide_pointer();
    flood_fill(75, 250, BLACK);
    set_text_colour(LIGHT_GREEN);
    draw_box(550, 240, 570, 275);
    draw_line(540, 240, 580, 240);
    draw_line(540, 240, 560, 220);
    draw_line(560, 220, 580, 240);
    flood_fill(555, 245, LIGHT_GREEN);
    flood_fill(555, 235, LIGHT_GREEN);
    show_pointer();
}

}  // namespace game
