// Starting one-player games on the Sim from a chosen board.
#pragma once

#include <cstdint>
#include <string>

#include "data/settings.hpp"
#include "dialogs/dialogs.hpp"
#include "game/board.hpp"
#include "game/game_test_support.hpp"
#include "platform/input.hpp"
#include "solo/solo.hpp"
#include "support/screen_reader.hpp"
#include "support/sim.hpp"

namespace solo_test {

struct Game {
    int level = 0;
    bool mouse = false;
    // The board the human's turn starts from (game_test::board_of form).
    const char* board = "... ... ...";
    int score_one = 0;
    int score_two = 0;
};

inline const std::string NAME = std::string("ALICE") + std::string(4, '\0');

// Sets the program up as the main menu leaves it for a one-player series
// and starts the human's turn: through the set-up for an empty board, and
// through the way back from the give-up question for any other board.
inline void start(sim::Sim& s, const Game& g) {
    data::settings().computer_level = g.level;
    data::settings().first_name = NAME;
    game::series().mode_marker = true;
    game::series().score_one = g.score_one;
    game::series().score_two = g.score_two;
    game_test::set_board(g.board);
    if (g.mouse) {
        // The menu binds Esc before mouse play.
        platform::define_user_key(24, 0, sim::scan::ESC);
        platform::bind_user_key(24, solo::give_up_solo);
        solo::solo_state().solo_mouse_flag = true;
    }
    const bool empty = game_test::board_picture() == "... ... ...";
    if (empty) {
        s.start(g.mouse ? solo::solo_mouse_setup : solo::solo_keypad_setup);
    } else {
        s.start(solo::solo_resume);
    }
}

inline int count_of(char mark) {
    int n = 0;
    for (const char c : game_test::board_picture()) n += c == mark;
    return n;
}

inline bool keys_live(int from, int to) {
    for (int n = from; n <= to; ++n) {
        if (platform::user_key(n).state != platform::TrapState::on) return false;
    }
    return true;
}

inline bool keys_off(int from, int to) {
    for (int n = from; n <= to; ++n) {
        if (platform::user_key(n).state != platform::TrapState::off) return false;
    }
    return true;
}

// The Yes/No box's light grey outer band.
inline bool question_open(const sim::Sim& s) { return s.pixel(201, 181) == 7 && s.pixel(438, 278) == 7; }

// Any brown pixel on the board: a win stroke.
inline bool stroke_on_board(const sim::Sim& s) {
    for (int y = 70; y <= 430; ++y) {
        for (int x = 130; x <= 490; ++x) {
            if (s.pixel(x, y) == 6) return true;
        }
    }
    return false;
}

inline const std::string PROMPT{reader::PROMPT};

}  // namespace solo_test
