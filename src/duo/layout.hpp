// What the two-player files share: which control the first player uses, and
// the pointer calls around drawing.
#pragma once

#include <string>

#include "data/settings.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "game/keys.hpp"
#include "game/pointer.hpp"
#include "platform/input.hpp"

namespace duo::layout {

// The mouse setting puts the first player on the mouse.  Every other value, 1 and
// the 0 of a missing or empty settings file included, plays with the first
// player on the keypad: a player who never ran the control setup still gets
// a playable series.
inline bool first_player_on_mouse() { return data::is_setting(duo_state().control_setting, data::MOUSE_SETTING); }

// The keypad player always places MARK_ONE and the mouse player MARK_TWO,
// so the first player's mark follows the control layout.
inline int first_players_mark() { return first_player_on_mouse() ? game::MARK_TWO : game::MARK_ONE; }

inline std::string first_players_control() { return first_player_on_mouse() ? MOUSE_TURN : KEYPAD_TURN; }

using game::hide_pointer;
using game::show_pointer;

// User keys 15..23 are keypad digits 1..9; 24 is Esc.
using game::ESC_KEY;
using game::FIRST_DIGIT_KEY;
using game::LAST_DIGIT_KEY;

inline void disable_digit_keys() {
    for (int n = FIRST_DIGIT_KEY; n <= LAST_DIGIT_KEY; ++n) platform::disable_user_key(n);
}

}  // namespace duo::layout
