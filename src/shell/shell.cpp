#include "shell/shell.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "data/settings.hpp"
#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/picture.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"
#include "platform/settings_folder.hpp"
#include "solo/solo.hpp"

namespace shell {

namespace {

ShellState g_shell;

constexpr int NOTICE_WIDTH = 70;
constexpr int NOTICE_FIRST_ROW = 11;

void print_centred(int row, const std::string& text) {
    platform::print_at(row, static_cast<int>((platform::TEXT_COLUMNS - text.size()) / 2 + 1), text);
}

// Until a key or a mouse button is pressed.
void wait_for_any_press() {
    const std::uint64_t keys_before = platform::key_presses_arrived();
    platform::MouseRegisters& regs = platform::mouse_registers();
    // The menu takes its first look at what the registers hold: they are
    // left as a start without the notice finds them.
    const platform::MouseRegisters kept = regs;
    platform::mouse_function(platform::MOUSE_RESET);
    for (;;) {
        if (platform::key_presses_arrived() != keys_before) break;
        int presses = 0;
        for (const std::int16_t button : {platform::LEFT_BUTTON, platform::RIGHT_BUTTON}) {
            regs.ax = platform::MOUSE_PRESSES;
            regs.bx = button;
            platform::mouse_call(regs);
            presses += regs.bx;
        }
        if (presses > 0) break;
        platform::host().wait(platform::NO_DEADLINE);
    }
    regs = kept;
    // What ended the notice is no key of the menu's.
    while (!platform::read_key().empty()) {
    }
}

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
    if (platform::settings_folder().moved) platform::continue_at(settings_notice);
    platform::continue_at(shell_restart);
}

void settings_notice() {
    using namespace platform;
    const SettingsFolder& place = settings_folder();
    draw_screen_bands(BLACK);
    std::vector<std::string> lines = wrap_lines({"Your settings cannot be kept in the folder the game was started in (" +
                                                 place.reason + "), so the game keeps them in your own folder:"},
                                                NOTICE_WIDTH);
    const std::size_t said = lines.size();
    for (const std::string& l : wrap_lines({place.folder}, NOTICE_WIDTH)) lines.push_back(l);
    int row = NOTICE_FIRST_ROW;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == said) ++row;  // a blank row before the folder
        set_text_colour(i < said ? WHITE : YELLOW);
        print_centred(row++, lines[i]);
    }
    set_text_colour(LIGHT_GREY);
    print_centred(row + 2, "Press any key to play");
    wait_for_any_press();
    continue_at(shell_restart);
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
    platform::reset_settings_folder();
}

}  // namespace shell
