// Helpers for two-player scenarios on the headless host: the settings
// files, a series started at the two-player screen, moves by whoever is to
// move, and readings of the screen in board terms.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/settings.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "support/sim.hpp"

namespace duo_test {

using sim::Sim;

// "data.DAT": record 1 holds the control setting in a 20-character field.
inline void write_control_setting(const Sim& s, const std::string& field) {
    std::string bytes = field;
    bytes.resize(20, ' ');
    bytes.resize(128, ' ');
    bytes += "0    ";
    s.write_file("data.DAT", bytes);
}

// "DATa.DAT": records 3 and 4 hold the names in 10-character fields.
inline void write_names(const Sim& s, std::string first, std::string second) {
    first.resize(10, ' ');
    second.resize(10, ' ');
    s.write_file("DATa.DAT", std::string(256, ' ') + first + std::string(118, ' ') + second);
}

// What start-up and the main menu's second item do, without the title
// screen in between.
inline void open_series() {
    data::load_settings();
    platform::continue_at(duo::duo_build);
}

inline void start_series(Sim& s, const std::string& setting, const std::string& first = "ALICE",
                         const std::string& second = "BOB") {
    write_control_setting(s, setting);
    write_names(s, first, second);
    s.start(open_series);
}

// Keypad digit d's cell on screen: top-left corner of its mark and centre.
inline int paste_x(int d) { return 160 + 120 * ((d - 1) % 3); }
inline int paste_y(int d) { return 100 + 120 * ((9 - d) / 3); }
inline int centre_x(int d) { return paste_x(d) + 30; }
inline int centre_y(int d) { return paste_y(d) + 30; }

// The mark drawn in digit d's cell: 'X' a cross (magenta only), 'O' a ring
// (light green only), '.' nothing, '?' anything else (two marks xor-ed,
// say).  The brown win stroke may cross either.
inline char mark_on_screen(const Sim& s, int d) {
    int magenta = 0, green = 0, other = 0;
    for (int y = paste_y(d); y <= paste_y(d) + 60; ++y) {
        for (int x = paste_x(d); x <= paste_x(d) + 60; ++x) {
            const int p = s.pixel(x, y);
            if (p == platform::MAGENTA) {
                ++magenta;
            } else if (p == platform::LIGHT_GREEN) {
                ++green;
            } else if (p != platform::BLACK && p != platform::BROWN) {
                ++other;
            }
        }
    }
    if (other > 0 || (magenta > 0 && green > 0)) return '?';
    if (magenta > 0) return 'X';
    if (green > 0) return 'O';
    return '.';
}

constexpr int SCREEN_ORDER[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};

// The board as drawn, top row first: "X.O|...|..."-style without the bars.
inline std::string screen_board(const Sim& s) {
    std::string out;
    for (int d : SCREEN_ORDER) out += mark_on_screen(s, d);
    return out;
}

// The board as held, top row first: 'K' the keypad player's MARK_ONE, 'M'
// the mouse player's MARK_TWO.
inline std::string held_board() {
    std::string out;
    for (int d : SCREEN_ORDER) {
        const int m = game::series().board.cell[static_cast<std::size_t>(game::cell_of_digit(d))];
        out += m == game::MARK_ONE ? 'K' : m == game::MARK_TWO ? 'M' : m == game::EMPTY ? '.' : '?';
    }
    return out;
}

// Which side shows the turn arrow: 'L', 'R', '-' for none, '?' for both.
inline char arrow(const Sim& s) {
    const bool left = s.pixel(75, 250) == platform::LIGHT_GREEN && s.pixel(75, 225) == platform::LIGHT_GREEN;
    const bool right = s.pixel(560, 250) == platform::LIGHT_GREEN && s.pixel(560, 225) == platform::LIGHT_GREEN;
    return left && right ? '?' : left ? 'L' : right ? 'R' : '-';
}

inline std::string to_move() { return duo::duo_state().turn_record; }

inline bool give_up_box_open(const Sim& s) { return s.text_at(13, 34, 15) == "   GIVE UP  ?  "; }
inline bool prompt_shown(const Sim& s) { return s.text_at(28, 5, 33) == "PRESS SPACE BAR TO CONTINUE . . ."; }
inline bool title_shown(const Sim& s) { return s.text_at(14, 34, 15) == "TWO PLAYER MODE"; }
inline std::string score_line(const Sim& s, int length = 7) { return s.text_at(3, 36, length); }

// One move in digit d's cell by whichever player is to move.
inline void move(Sim& s, int d) {
    if (to_move() == duo::KEYPAD_TURN) {
        s.keypad(d);
    } else {
        s.click(centre_x(d), centre_y(d));
    }
    s.settle();
}

inline void play(Sim& s, const std::vector<int>& digits) {
    for (int d : digits) move(s, d);
}

// A small script of input, so that tables can say what happens in which
// order.  Tokens are separated by blanks; tokens joined by '+' arrive at
// the same instant, and the program settles after each group.
//   K<d>  keypad digit d          C<d>  left click in digit d's cell
//   D<d>  two left clicks at once R<d>  right click in digit d's cell
//   M<d>  a move in digit d's cell by whoever is to move
//   E Esc   N Enter   L grey Left   S Space
// A suffix @<ms> delays that token by so many milliseconds.
inline void run(Sim& s, const std::string& script) {
    std::size_t pos = 0;
    while (pos < script.size()) {
        if (script[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = script.find(' ', pos);
        const std::string group = script.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? script.size() : end;
        std::size_t t = 0;
        while (t < group.size()) {
            const std::size_t plus = group.find('+', t);
            std::string token = group.substr(t, plus == std::string::npos ? std::string::npos : plus - t);
            t = plus == std::string::npos ? group.size() : plus + 1;
            platform::Millis delay = 0;
            if (const std::size_t at = token.find('@'); at != std::string::npos) {
                delay = std::stoi(token.substr(at + 1));
                token.resize(at);
            }
            const char kind = token.at(0);
            const int d = token.size() > 1 ? std::stoi(token.substr(1)) : 0;
            switch (kind) {
                case 'K': s.keypad(d, delay); break;
                case 'C': s.click(centre_x(d), centre_y(d), 0, delay); break;
                case 'D':
                    s.click(centre_x(d), centre_y(d), 0, delay);
                    s.click(centre_x(d), centre_y(d), 0, delay);
                    break;
                case 'R': s.click(centre_x(d), centre_y(d), 1, delay); break;
                case 'M':
                    if (to_move() == duo::KEYPAD_TURN) {
                        s.keypad(d, delay);
                    } else {
                        s.click(centre_x(d), centre_y(d), 0, delay);
                    }
                    break;
                case 'E': s.esc(delay); break;
                case 'N': s.enter(delay); break;
                case 'L': s.grey_left(delay); break;
                case 'S': s.space(delay); break;
                default: ADD_FAILURE() << "unknown script token " << token; return;
            }
        }
        s.settle();
    }
}

// Move sequences as scripts of M tokens.
inline std::string moves(const std::vector<int>& digits) {
    std::string out;
    for (int d : digits) out += " M" + std::to_string(d);
    return out;
}

// Whether every mark on the board is drawn, once, with the image its
// player owns: the first player's marks are crosses in both layouts.
inline std::string expected_screen(const std::string& held, bool first_player_on_mouse) {
    std::string out;
    for (char c : held) {
        if (c == 'K') {
            out += first_player_on_mouse ? 'O' : 'X';
        } else if (c == 'M') {
            out += first_player_on_mouse ? 'X' : 'O';
        } else {
            out += c;
        }
    }
    return out;
}

// Move orders, by keypad digit, for whoever opens the game.
// The opener completes the top row with its third mark.
inline const std::vector<int> OPENER_WINS = {7, 4, 8, 5, 9};
// The other player completes the middle row with its third mark.
inline const std::vector<int> OTHER_WINS = {7, 4, 8, 5, 1, 6};
// Nine marks, no line: the opener makes the ninth move.
inline const std::vector<int> DRAW = {7, 5, 9, 8, 2, 1, 4, 6, 3};
// The ninth mark (the opener's) completes the right column.
inline const std::vector<int> NINTH_MARK_WINS = {8, 5, 4, 7, 6, 1, 9, 2, 3};

}  // namespace duo_test
