// SDL's key positions and buttons in the PC's terms (platform/pc_keys.hpp
// holds the table: SDL's scan codes are its USB positions).
#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/pc_keys.hpp"

namespace platform::sdl {

// The PC key at the position SDL reports; nothing for keys a PC keyboard
// does not have (media keys, extra function keys ...).
constexpr std::optional<PcKey> pc_key(SDL_Scancode scancode) {
    return pc_key_at_usb(static_cast<unsigned>(scancode));
}

// The Shift, Ctrl and Alt bits of a key press from SDL's modifier state of
// that press.
constexpr std::uint8_t pc_modifiers(std::uint16_t sdl_mod) {
    return platform::pc_modifiers((sdl_mod & KMOD_LSHIFT) != 0, (sdl_mod & KMOD_RSHIFT) != 0,
                                  (sdl_mod & KMOD_CTRL) != 0, (sdl_mod & KMOD_ALT) != 0);
}

// The keys whose presses toggle the keyboard's lock states.
constexpr bool is_lock_key(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_CAPSLOCK ||
           scancode == SDL_SCANCODE_SCROLLLOCK;
}

// Alt+Enter switches between full screen and a window; the host keeps it
// for itself.
constexpr bool is_window_toggle(SDL_Scancode scancode, std::uint16_t sdl_mod) {
    return scancode == SDL_SCANCODE_RETURN && (sdl_mod & KMOD_ALT) != 0;
}

// SDL numbers the buttons from 1: left, middle, right.
constexpr int driver_button(std::uint8_t sdl_button) {
    return platform::driver_button(static_cast<int>(sdl_button) - SDL_BUTTON_LEFT);
}

}  // namespace platform::sdl
