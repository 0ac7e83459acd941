// The program shell: start-up and the restart point with its title screen,
// the main menu, the hand-over to the control-setup program and the
// farewell screen that ends the program.
#pragma once

#include "platform/picture.hpp"

namespace shell {

// ---- Steps (never return; reached by platform::continue_at) ----

// The restart point: resets the series, reads the settings files afresh,
// draws the title screen and starts the main menu.
void shell_restart();
// The main menu's keys and mouse, then its loop.
void menu_start();
// Where the settings are kept, when the folder the game was started in
// cannot keep them; on to the restart point at a key or a button.
void settings_notice();
// The credit line, a wait for the space bar, and the end of the program.
void farewell_screen();
// The main menu's "EXIT GAME": the exit question, Yes to the farewell
// screen, No to the restart point.
void confirm_exit();

// ---- Handlers of the menu keys ----

void menu_down();      // grey Down arrow
void menu_up();        // grey Up arrow
void menu_activate();  // Enter, or a press on the framed item; never returns

// Ends this program and starts the control-setup program: the current
// directory's, else the one beside the game's executable, else the one
// installed with it (platform::program_places).
[[noreturn]] void control_setup_handoff();

// The title screen with its four menu items and item 1 framed; leaves the
// current colour at light red, the colour of every menu frame.
void draw_title_screen();
// The highlight frame of menu item 1..4.
platform::Frame menu_item_frame(int item);

struct ShellState {
    int selected_item = 1;  // 1..4, the framed menu item
};
ShellState& shell_state();

// The game's first step: the graphics surface once, then the restart
// point.
[[noreturn]] void program_start();

// Puts the state of every module and of the platform back to its start
// values, as at a fresh program start.
void reset_program_state();

}  // namespace shell
