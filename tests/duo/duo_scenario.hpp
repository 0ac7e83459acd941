// Helpers for two-player scenarios on the headless host: the settings
// files, a series started at the two-player screen, moves by whoever is to
// move, and readings of the screen (by the one screen reader) in board terms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/settings.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "support/screen_reader.hpp"
#include "support/script.hpp"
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

// Keypad digit d's cell on screen: centre.
inline int centre_x(int d) { return reader::cell_centre(d).x; }
inline int centre_y(int d) { return reader::cell_centre(d).y; }

constexpr int SCREEN_ORDER[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};

// The board as drawn, top row first: "X.O|...|..."-style without the bars.
inline std::string screen_board(const Sim&) {
    std::string out;
    for (int d : SCREEN_ORDER) out += reader::mark_at(d);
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

// Which side shows the turn arrow: 'L', 'R', '-' for none, '2' for both.
inline char arrow(const Sim&) { return reader::arrow(); }

inline std::string to_move() { return duo::duo_state().turn_record; }

inline bool give_up_box_open(const Sim&) { return reader::text_is(13, 34, reader::GIVE_UP_TITLE); }
inline bool prompt_shown(const Sim&) { return reader::prompt_shown(); }
inline bool title_shown(const Sim& s) { return s.text_at(14, 34, 15) == "TWO PLAYER MODE"; }
inline std::string score_line(const Sim& s, int length = 7) { return s.text_at(3, 36, length); }

// The tables' scripts are in the one input language (support/script.hpp),
// a step line each, with one step of these tests' own: "turn D", a move in
// digit D's cell by whichever player is to move when it is played (the
// keypad digit, or a left press in the cell).
inline std::optional<std::string> turn(const script::Input& in) {
    if (in.verb != "turn" || in.args.size() != 1) return std::nullopt;
    const int d = std::stoi(in.args[0]);
    if (to_move() == duo::KEYPAD_TURN) return script::keypad(d);
    return "click " + script::at(centre_x(d), centre_y(d));
}

inline void run(Sim& s, const std::string& text) { script::play_text(s, text, turn); }

// Move sequences as script lines of turn steps.
inline std::string moves(const std::vector<int>& digits) {
    std::string out;
    for (int d : digits) out += "\nturn " + std::to_string(d);
    return out;
}

// One move in digit d's cell by whichever player is to move; several.
inline void move(Sim& s, int d) { run(s, "turn " + std::to_string(d)); }
inline void play(Sim& s, const std::vector<int>& digits) { run(s, moves(digits)); }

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
