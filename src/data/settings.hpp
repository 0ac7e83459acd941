// The settings the program is given from outside: the control setting and
// the computer level from "data.DAT", the two players' names from
// "DATa.DAT".  The control-setup program writes both files; this program
// only ever reads them (opening a missing one creates it empty).
#pragma once

#include <string>

namespace data {

// The control setting's values, as the control-setup program writes them.
constexpr int KEYPAD_SETTING = 1;
constexpr int MOUSE_SETTING = 2;
// The computer levels run from 1 to the highest, which alone makes the
// computer look for a winning move of its own.
constexpr int HIGHEST_LEVEL = 3;
constexpr int WIN_SEARCH_LEVEL = HIGHEST_LEVEL;

struct Settings {
    // KEYPAD_SETTING: keypad (one-player) / first player on the keypad
    // (two-player); MOUSE_SETTING: mouse / first player on the mouse;
    // anything else: no layout.
    double control_setting = 0;
    // WIN_SEARCH_LEVEL makes the computer look for a winning move of its own
    // as well.
    double computer_level = 0;
    // Nine bytes each, shown exactly as stored (code 0 shows as a black cell).
    std::string first_name = std::string(9, '\0');
    std::string second_name = std::string(9, '\0');
};

Settings& settings();

// Reads all four fields afresh, each with its own open, read and close:
// the control setting, the computer level, the first and the second name.
void load_settings();

// The control setting read afresh from "data.DAT" (the two-player screen
// picks up a change made during its series).
double read_control_setting();

// Whether a setting read from a file is exactly the whole number n.
bool is_setting(double value, int n);

}  // namespace data
