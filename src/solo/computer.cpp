// The computer's turn: it settles the human's move, chooses a cell in three
// layers (random, block, and at level 3 win), places its ring and settles
// its own move.
#include <array>
#include <cmath>

#include "data/settings.hpp"
#include "game/announce.hpp"
#include "game/board.hpp"
#include "game/game_over.hpp"
#include "game/game_screen.hpp"
#include "game/pointer.hpp"
#include "platform/flow.hpp"
#include "platform/services.hpp"
#include "solo/keys.hpp"
#include "solo/solo.hpp"

namespace solo {

using namespace platform;
using game::EMPTY;
using game::MARK_ONE;
using game::MARK_TWO;

namespace {

// Two cells of one line holding the scanned mark and the third cell EMPTY:
// the target is the keypad digit of the third cell.  Lines in test order;
// for the cells a < b < c of a line: (a, b | c), (a, c | b), (b, c | a).
struct LineRule {
    int marked_a, marked_b, empty_cell, target_digit;
};
constexpr std::array<LineRule, 24> LINE_RULES{{
    {1, 4, 7, 9}, {1, 7, 4, 8}, {4, 7, 1, 7},  // top row
    {2, 5, 8, 6}, {2, 8, 5, 5}, {5, 8, 2, 4},  // middle row
    {3, 6, 9, 3}, {3, 9, 6, 2}, {6, 9, 3, 1},  // bottom row
    {1, 2, 3, 1}, {1, 3, 2, 4}, {2, 3, 1, 7},  // left column
    {4, 5, 6, 2}, {4, 6, 5, 5}, {5, 6, 4, 8},  // middle column
    {7, 8, 9, 3}, {7, 9, 8, 6}, {8, 9, 7, 9},  // right column
    {1, 5, 9, 3}, {1, 9, 5, 5}, {5, 9, 1, 7},  // falling diagonal
    {3, 5, 7, 9}, {3, 7, 5, 5}, {5, 7, 3, 1},  // rising diagonal
}};

int cell(int c) { return game::series().board.cell[static_cast<std::size_t>(c)]; }

// Every rule is looked at; the last one that matches decides.
void scan_lines(int mark) {
    for (const LineRule& r : LINE_RULES) {
        if (cell(r.marked_a) == mark && cell(r.marked_b) == mark && cell(r.empty_cell) == EMPTY) {
            solo_state().target_digit = r.target_digit;
        }
    }
}

int draw_0_to_2() { return static_cast<int>(std::floor(3 * random_unit())); }

// A completed line is scored before it is announced, so the announcement's
// score line already shows the new score; the announcement then ends the
// game.
void settle_completed_line() {
    const auto done = game::find_completed_line(MARK_ONE);
    if (!done) return;
    if (done->mark == MARK_ONE) {
        ++game::series().score_one;
    } else {
        ++game::series().score_two;
    }
    game::announce_win_line(done->line);
    continue_at(solo_game_over);
}

bool playing_with_mouse() { return solo_state().control_marker == game::MOUSE_RECORD; }

}  // namespace

void computer_turn() {
    disable_game_keys();
    // The press that led here hid the pointer.
    if (playing_with_mouse()) game::show_pointer();
    settle_completed_line();
    if (game::board_is_full()) continue_at(solo_game_over);

    seed_random(clock_seconds());
    random_cell();
    game::counted_pause();
    block_scan();
    if (data::is_setting(data::settings().computer_level, data::WIN_SEARCH_LEVEL)) win_scan();
    place_computer_mark();

    settle_completed_line();
    // After the computer's move the move count is even, so the board cannot
    // be full here.
    continue_at(playing_with_mouse() ? solo_mouse_loop : solo_keypad_wait);
}

void solo_game_over() {
    game::series().move_count = 0;
    game::print_continue_prompt();
    game::wait_for_continue();
    game::clear_board();
    continue_at(solo_state().solo_mouse_flag ? solo_mouse_setup : solo_keypad_setup);
}

void random_cell() {
    for (;;) {
        const int row = draw_0_to_2();
        const int column = draw_0_to_2();
        if (cell(game::cell_index({column, row})) == EMPTY) {
            solo_state().target_digit = game::keypad_digit({column, row});
            return;
        }
    }
}

void block_scan() { scan_lines(MARK_ONE); }
void win_scan() { scan_lines(MARK_TWO); }

void place_computer_mark() {
    const int d = solo_state().target_digit;
    game::series().board.cell[static_cast<std::size_t>(game::cell_of_digit(d))] = MARK_TWO;
    ++game::series().move_count;
    game::hide_pointer();
    game::paste_mark(d, MARK_TWO);
    game::show_pointer();
}

}  // namespace solo
