// The control-setup program: the player chooses how the game is controlled,
// how strongly the computer plays and the two players' names, saves them
// into the game's settings files and goes back to the game.
//
// It runs on the game's own platform layer and looks like one of its
// screens: the title screen's bands and panel, a list of items with the
// menu's highlight frame, grey arrows, Enter, Esc, typing and mouse presses.
#pragma once

#include <string>
#include <vector>

#include "controls/settings_writer.hpp"
#include "platform/programs.hpp"

namespace controls {

// The items of the list, top to bottom.
enum Item : int {
    ITEM_CONTROLS = 1,
    ITEM_LEVEL = 2,
    ITEM_FIRST_NAME = 3,
    ITEM_SECOND_NAME = 4,
    ITEM_SAVE = 5,
    ITEM_LEAVE = 6,
};
constexpr int ITEM_COUNT = 6;

struct ControlsState {
    // What will be saved; shown on the screen.
    SavedValues values;
    int selected_item = ITEM_CONTROLS;
    // The last save's failure, shown until the next attempt; at the start,
    // where the settings are kept when not in the folder started in.
    std::string status;
    // This program's own folder, links resolved, where the game is looked
    // for first; empty: the current directory only.
    std::string own_directory;
};
ControlsState& controls_state();

// ---- Steps (never return; reached by platform::continue_at) ----

// Reads the settings files, draws the screen and starts the list.
void controls_start();
// The list's keys and mouse, then its loop.
void controls_wait();
// Starts the game in this program's place.
void start_game();

// ---- Handlers of the list's keys ----

void select_next();       // grey Down arrow
void select_previous();   // grey Up arrow
void activate_selected(); // Enter
void value_down();        // grey Left arrow
void value_up();          // grey Right arrow
void leave_unsaved();     // Esc

// One typed key from the keyboard queue, as read_key gives it.
void typed_key(const std::string& key);
// A left-button press at (x, y).
void press_at(int x, int y);

// The values as the program shows them, from the settings the game's
// reader left in data::settings().
SavedValues values_from_settings();

// The game's file name, and where it is looked for, in order: beside this
// program's own executable (own_directory), then, when that is
// <prefix>/libexec/kruxola, in <prefix>/bin (or games: an installed copy),
// then in the current directory.
inline const std::string GAME_PROGRAM(platform::GAME.name);
// This program's own name, before each line it writes to standard error.
constexpr std::string_view PROGRAM_NAME = platform::CONTROL_SETUP.name;
std::vector<std::string> game_places();
// The first of them that can be run; the empty text when none can.
std::string find_game();

// The program's first step: the graphics surface once, then its screen.
[[noreturn]] void program_start();

// Puts this program's state, the settings and the platform back to their
// start values.
void reset_state();

}  // namespace controls
