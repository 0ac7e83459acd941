// The game screen shared by both modes: frame, board grid, the two sides
// with their icons and labels, the score line, the mark images pasted into
// cells and the turn arrows.
#pragma once

#include <string_view>

#include <array>

#include "platform/screen.hpp"

namespace game {

enum class Mode { one_player, two_player };

// The board on the screen: an outline from (130, 70) to (490, 430) cut into
// cells of 120 pixels by two grid lines each way.
constexpr int BOARD_LEFT = 130;
constexpr int BOARD_TOP = 70;
constexpr int CELL_PIXELS = 120;
constexpr int BOARD_RIGHT = BOARD_LEFT + 3 * CELL_PIXELS;
constexpr int BOARD_BOTTOM = BOARD_TOP + 3 * CELL_PIXELS;

// The cell (index 1..9) whose open area holds the pixel (x, y): strictly
// between two grid lines or the outline each way.  0 on a grid line, on the
// outline and off the board: such a press is no move in either mode.
int cell_at(int x, int y);

// Clears the surface and draws everything but names, controls, score line,
// marks and arrow; captures both mark images from the icons.  Leaves the
// current colour at light green and the cursor on row 4.
void draw_game_frame(Mode mode);
// Score one, ":", score two at row 3, column 36, in the current colour.
void print_score_line();
// A player's name on row 11 and the control under it on row 12, from the
// given column, in the given colour.
void print_player(int colour, int column, std::string_view name, std::string_view control);
// Pastes the image of mark (MARK_ONE or MARK_TWO) by exclusive-or into the
// cell of keypad digit 1..9.
void paste_mark(int digit, int mark);
// Pastes every pending MARK_ONE, then every pending MARK_TWO, emptying the
// slots as it goes.
void redraw_pending_marks();
// The board by keypad digit into the snapshot, and the snapshot pasted back
// (crosses' slots first, then rings'; the snapshot is kept).
void take_board_snapshot();
void redraw_board_snapshot();
// Moves the turn arrow to the first player's (left) or to the second
// player's (right) side; both hide the pointer while they draw.
void show_turn_arrow_left();
void show_turn_arrow_right();

struct GameScreen {
    platform::ImageBlock mark_one_image, mark_two_image;
    // Both lists by keypad digit 1..9; [0] unused.
    std::array<int, 10> pending_marks{};
    std::array<int, 10> board_snapshot{};
};
GameScreen& game_screen();

}  // namespace game
