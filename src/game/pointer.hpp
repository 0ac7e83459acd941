// The mouse pointer's show and hide calls, made through the shared register
// block as every other mouse call of the game is.
#pragma once

#include "platform/input.hpp"

namespace game {

// What both modes record once the mouse plays: the one-player control
// marker, the two-player turn record of the mouse player.
inline constexpr const char* MOUSE_RECORD = "mis";

inline void show_pointer() { platform::mouse_function(platform::MOUSE_SHOW); }
inline void hide_pointer() { platform::mouse_function(platform::MOUSE_HIDE); }

// The game's click: looks at the left button until one look finds exactly
// one press since the look before (two or more in one look are dropped
// together), delivering events between looks and sleeping until input.
// The press position is left in cx and dx of the shared block.
inline void wait_for_single_left_press() {
    platform::MouseRegisters& regs = platform::mouse_registers();
    for (;;) {
        platform::poll_events();
        regs.ax = platform::MOUSE_PRESSES;
        regs.bx = platform::LEFT_BUTTON;
        platform::mouse_call(regs);
        if (regs.bx == 1) return;
        platform::idle_wait();
    }
}

}  // namespace game
