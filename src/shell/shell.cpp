#include "shell/shell.hpp"

#include "data/settings.hpp"
#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"
#include "solo/solo.hpp"

namespace shell {

namespace {

ShellState g_shell;

}  // namespace

ShellState& shell_state() { return g_shell; }

void shell_restart() {
    // The user keys are defined with no lock bits; with Num Lock or Caps
    // Lock left on by anyone, none of them would ever match.
    platform::reset_keyboard_toggles();
    // Most laptops have no keypad: their digit row plays the keypad's game.
    platform::set_digit_row_as_keypad(true);

    game::series().mode_marker = false;
    game::series().restart_point = shell_restart;
    solo::solo_state().solo_mouse_flag = false;
    dialogs::dialog_state().give_up_flag = false;

    // Read afresh on every visit, so that a change made by the control-setup
    // program in the meantime takes effect now.
    data::load_settings();

    duo::duo_state().turn_record.clear();
    game::series().score_one = 0;
    game::series().score_two = 0;
    shell_state().selected_item = 1;

    game::clear_board();

    draw_title_screen();

    // A hand-off rather than a call: whatever way we came here, nothing of
    // it stays on the stack under the menu.
    platform::continue_at(menu_start);
}

void program_start() {
    platform::set_graphics_mode();
    platform::continue_at(shell_restart);
}

void reset_program_state() {
    data::settings() = data::Settings{};
    game::series() = game::Series{};
    // A series started straight from here can still be given up.
    game::series().restart_point = shell_restart;
    game::game_screen() = game::GameScreen{};
    solo::solo_state() = solo::SoloState{};
    duo::duo_state() = duo::DuoState{};
    dialogs::dialog_state() = dialogs::DialogState{};
    shell_state() = ShellState{};
    platform::reset_screen_state();
    platform::reset_input_state();
    platform::reset_services_state();
}

}  // namespace shell
