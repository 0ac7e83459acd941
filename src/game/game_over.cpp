#include "game/game_over.hpp"

#include "game/board.hpp"
#include "game/keys.hpp"
#include "game/pointer.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"

namespace game {

using namespace platform;

namespace {

constexpr const char* CONTINUE_PROMPT = "PRESS SPACE BAR TO CONTINUE . . .";

}  // namespace

void print_continue_prompt() {
    set_cursor(28, 5);
    print_text(CONTINUE_PROMPT, LINE_END);
}

void wait_for_continue() {
    // Keys typed during the last move or the announcement must not end the
    // wait the moment it starts.
    for (int i = 0; i < 4; ++i) read_key();

    MouseRegisters& regs = mouse_registers();
    regs.ax = MOUSE_POSITION;
    regs.bx = 0;
    for (;;) {
        poll_events();
        if (read_key() == " ") return;
        // Right or middle button held down (alone or with the left).
        if (regs.bx >= RIGHT_OR_MIDDLE_HELD) return;
        regs.ax = MOUSE_POSITION;
        mouse_call(regs);
        // Sleep only when the next pass could not end the wait anyway.
        if (regs.bx < RIGHT_OR_MIDDLE_HELD && keyboard_queue_length() == 0) idle_wait();
    }
}

void duo_game_over() {
    for (int n = FIRST_DIGIT_KEY; n <= LAST_DIGIT_KEY; ++n) disable_user_key(n);
    print_continue_prompt();
    show_pointer();
    wait_for_continue();
    clear_board();
    hide_pointer();
}

}  // namespace game
