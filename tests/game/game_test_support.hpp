// Helpers shared by the game and one-player tests: boards written as
// pictures, marks read back from the screen (by the one screen reader), and
// steps that only wait.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <string_view>

#include "game/board.hpp"
#include "platform/input.hpp"
#include "support/screen_reader.hpp"
#include "support/sim.hpp"

namespace game_test {

using Pixel = std::pair<int, int>;

// The pixels of a horizontal, vertical or 45-degree segment, ends included.
inline void add_segment(std::set<Pixel>& out, int x1, int y1, int x2, int y2) {
    const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
    const int dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    for (int x = x1, y = y1;; x += dx, y += dy) {
        out.insert({x, y});
        if (x == x2 && y == y2) break;
    }
}

// A board as it looks: nine of 'X' (MARK_ONE), 'O' (MARK_TWO) and '.'
// (EMPTY), the top row left to right, then the middle and the bottom row;
// blanks are ignored, so "XO. ... ..X" reads well.
inline game::Board board_of(std::string_view picture) {
    game::Board b;
    int i = 0;
    for (const char ch : picture) {
        if (ch == ' ') continue;
        const int row = i / 3;
        const int column = i % 3;
        const int mark = ch == 'X' ? game::MARK_ONE : ch == 'O' ? game::MARK_TWO : game::EMPTY;
        b.cell[static_cast<std::size_t>(3 * column + row + 1)] = mark;
        ++i;
    }
    return b;
}

inline void set_board(std::string_view picture) { game::series().board = board_of(picture); }

// The current board in the same picture form, rows separated by blanks.
inline std::string board_picture() {
    std::string out;
    for (int row = 0; row < 3; ++row) {
        if (row > 0) out += ' ';
        for (int column = 0; column < 3; ++column) {
            const int m = game::series().board.cell[static_cast<std::size_t>(3 * column + row + 1)];
            out += m == game::MARK_ONE ? 'X' : m == game::MARK_TWO ? 'O' : '.';
        }
    }
    return out;
}

using reader::paste_point;
using reader::Point;

// What the screen shows in the cell of keypad digit d ('X', 'O', '.', '?'),
// as the screen reader reads it.
inline char mark_on_screen(const sim::Sim&, int digit) { return reader::mark_at(digit); }

// The whole board as the screen shows it, in board_picture() form.
inline std::string screen_picture(const sim::Sim& s) {
    static constexpr int DIGITS[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    std::string out;
    for (int row = 0; row < 3; ++row) {
        if (row > 0) out += ' ';
        for (int column = 0; column < 3; ++column) out += mark_on_screen(s, DIGITS[row][column]);
    }
    return out;
}

// Which side's turn arrow is shown: 'L', 'R', '-' (none) or '2' (both).
inline char arrow_on_screen(const sim::Sim&) { return reader::arrow(); }

// A step that does nothing but wait and deliver events.
inline void idle_forever() {
    for (;;) {
        platform::poll_events();
        platform::idle_wait();
    }
}

}  // namespace game_test
