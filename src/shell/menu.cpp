// The main menu: four items, one framed, moved with the grey arrows or the
// left mouse button, activated with Enter or a press on the framed item.
//
// Every redraw of the frames is one uninterrupted step: no key handler runs
// in the middle of it, so the frame on the screen and the selected item can
// never disagree.  A key that arrives meanwhile is delivered right after,
// and Enter then activates the item that is framed by then.
#include <array>

#include "data/settings.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "game/pointer.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"
#include "shell/shell.hpp"
#include "solo/solo.hpp"

namespace shell {

namespace {

using namespace platform;

constexpr int ITEM_COUNT = 4;

// Each item's highlight frame; a press counts for the item only strictly
// inside it.
constexpr std::array<Frame, ITEM_COUNT> FRAMES = {{
    {250, 172, 400, 192},  // ONE PLAYER MODE
    {250, 204, 400, 224},  // TWO PLAYER MODE
    {250, 236, 400, 256},  // CONTROL SETUP
    {250, 268, 400, 288},  // EXIT GAME
}};

enum Item : int { ONE_PLAYER = 1, TWO_PLAYER = 2, CONTROL_SETUP = 3, EXIT_GAME = 4 };

// The menu's key plan; every other user key is off while the menu waits.
constexpr KeyBinding MENU_KEYS[] = {
    {LIST_KEY_1, SHIFT_EXTENDED, SCAN_DOWN, menu_down},  // grey Down
    {LIST_KEY_2, SHIFT_EXTENDED, SCAN_UP, menu_up},      // grey Up
    {LIST_KEY_3, 0, SCAN_ENTER, menu_activate},          // Enter
};

// The item whose press area holds the point, 0 for none.
int item_at(int x, int y) {
    for (int item = 1; item <= ITEM_COUNT; ++item) {
        if (menu_item_frame(item).holds(x, y)) return item;
    }
    return 0;
}

// Frames the item and erases the other three frames, in ascending order
// (each lies alone on the black panel).
void frame_item(int item) {
    mouse_function(MOUSE_HIDE);
    draw_frame(menu_item_frame(item));
    for (int other = 1; other <= ITEM_COUNT; ++other) {
        if (other != item) erase_frame(menu_item_frame(other));
    }
    mouse_function(MOUSE_SHOW);
}

void select_item(int item) {
    shell_state().selected_item = item;
    frame_item(item);
}

}  // namespace

void menu_start() {
    mouse_function(MOUSE_RESET);

    bind_keys(MENU_KEYS);
    enable_only(MENU_KEYS);

    mouse_function(MOUSE_SHOW);

    duo::duo_state().turn_record.clear();
    shell_state().selected_item = ONE_PLAYER;

    MouseRegisters& regs = mouse_registers();
    for (;;) {
        // The first pass looks at whatever position the previous screen's
        // last mouse call left in the registers: a dialog answered with a
        // click brings the menu back with the item under that click framed.
        const int item = item_at(regs.cx, regs.dx);
        if (item != 0) select_item(item);

        // The menu keys are delivered while the menu waits for a click.
        game::wait_for_single_left_press();
        const int pressed = item_at(regs.cx, regs.dx);
        if (pressed != 0 && pressed == shell_state().selected_item) menu_activate();
    }
}

platform::Frame menu_item_frame(int item) { return FRAMES[static_cast<std::size_t>(item - 1)]; }

void menu_down() { select_item(step_round(shell_state().selected_item, +1, ITEM_COUNT)); }

void menu_up() { select_item(step_round(shell_state().selected_item, -1, ITEM_COUNT)); }

void menu_activate() {
    mouse_function(MOUSE_HIDE);
    switch (shell_state().selected_item) {
        case ONE_PLAYER:
            game::series().mode_marker = true;
            if (data::is_setting(data::settings().control_setting, data::MOUSE_SETTING)) {
                // Mouse play has no keypad set-up to bind Esc; bind it here
                // so that the game can be given up.
                solo::bind_esc_key();
                continue_at(solo::solo_mouse_setup);
            }
            continue_at(solo::solo_keypad_setup);
        case TWO_PLAYER:
            continue_at(duo::duo_build);
        case CONTROL_SETUP:
            control_setup_handoff();
        case EXIT_GAME:
            continue_at(confirm_exit);
        default:
            break;  // nothing else is ever framed
    }
}

}  // namespace shell
