// The mouse pointer's show and hide calls, made through the shared register
// block as every other mouse call of the game is.
#pragma once

#include "platform/input.hpp"

namespace game {

inline void mouse_function(int function) {
    platform::MouseRegisters& regs = platform::mouse_registers();
    regs.ax = static_cast<std::int16_t>(function);
    platform::mouse_call(regs);
}

inline void show_pointer() { mouse_function(1); }
inline void hide_pointer() { mouse_function(2); }

}  // namespace game
