// SDL scancodes to PC keyboard make codes (scan code set 1).
//
// SDL names physical key positions (USB usage codes), whatever the layout
// and whatever the lock states, which is exactly what the PC keyboard sends
// too: a make code per key position, and the 0xE0 prefix for the keys that
// were added to the original 84-key layout (the grey cursor block, the right
// Ctrl and Alt, keypad Enter and divide, the Windows keys).  The keypad
// digits are therefore always their Num-Lock-off codes here; whether they
// type digits is the keyboard state's business, not the host's.
//
// Kept in a header of plain constexpr data so that the tables can be checked
// without opening a window.
#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/input.hpp"

namespace platform::sdl {

struct PcKey {
    std::uint8_t scan_code = 0;
    bool extended = false;

    friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

namespace keymap_detail {

struct Entry {
    SDL_Scancode sdl;
    std::uint8_t scan_code;
    bool extended;
};

constexpr bool EXT = true;
constexpr bool BASE = false;

// Every key of a 104-key PC keyboard, plus the two keys that the 102/105-key
// layouts add (the key left of Z, and the hash key of ISO layouts, which sits
// where the backslash key is and sends its code).
constexpr Entry ENTRIES[] = {
    // Top row
    {SDL_SCANCODE_ESCAPE, 0x01, BASE},
    {SDL_SCANCODE_F1, 0x3B, BASE}, {SDL_SCANCODE_F2, 0x3C, BASE}, {SDL_SCANCODE_F3, 0x3D, BASE},
    {SDL_SCANCODE_F4, 0x3E, BASE}, {SDL_SCANCODE_F5, 0x3F, BASE}, {SDL_SCANCODE_F6, 0x40, BASE},
    {SDL_SCANCODE_F7, 0x41, BASE}, {SDL_SCANCODE_F8, 0x42, BASE}, {SDL_SCANCODE_F9, 0x43, BASE},
    {SDL_SCANCODE_F10, 0x44, BASE}, {SDL_SCANCODE_F11, 0x57, BASE}, {SDL_SCANCODE_F12, 0x58, BASE},
    // Print Screen arrives as E0 2A E0 37: the 37 is the key's own code.
    {SDL_SCANCODE_PRINTSCREEN, 0x37, EXT},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, BASE},
    // Pause sends E1 1D 45.  Its 45 must not be taken for Num Lock, so it is
    // passed on with the extended flag, which keeps it apart.
    {SDL_SCANCODE_PAUSE, 0x45, EXT},

    // Digit row
    {SDL_SCANCODE_GRAVE, 0x29, BASE},
    {SDL_SCANCODE_1, 0x02, BASE}, {SDL_SCANCODE_2, 0x03, BASE}, {SDL_SCANCODE_3, 0x04, BASE},
    {SDL_SCANCODE_4, 0x05, BASE}, {SDL_SCANCODE_5, 0x06, BASE}, {SDL_SCANCODE_6, 0x07, BASE},
    {SDL_SCANCODE_7, 0x08, BASE}, {SDL_SCANCODE_8, 0x09, BASE}, {SDL_SCANCODE_9, 0x0A, BASE},
    {SDL_SCANCODE_0, 0x0B, BASE},
    {SDL_SCANCODE_MINUS, 0x0C, BASE}, {SDL_SCANCODE_EQUALS, 0x0D, BASE},
    {SDL_SCANCODE_BACKSPACE, 0x0E, BASE},

    // Upper letter row
    {SDL_SCANCODE_TAB, 0x0F, BASE},
    {SDL_SCANCODE_Q, 0x10, BASE}, {SDL_SCANCODE_W, 0x11, BASE}, {SDL_SCANCODE_E, 0x12, BASE},
    {SDL_SCANCODE_R, 0x13, BASE}, {SDL_SCANCODE_T, 0x14, BASE}, {SDL_SCANCODE_Y, 0x15, BASE},
    {SDL_SCANCODE_U, 0x16, BASE}, {SDL_SCANCODE_I, 0x17, BASE}, {SDL_SCANCODE_O, 0x18, BASE},
    {SDL_SCANCODE_P, 0x19, BASE},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, BASE}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, BASE},
    {SDL_SCANCODE_BACKSLASH, 0x2B, BASE},
    {SDL_SCANCODE_NONUSHASH, 0x2B, BASE},

    // Middle letter row
    {SDL_SCANCODE_CAPSLOCK, 0x3A, BASE},
    {SDL_SCANCODE_A, 0x1E, BASE}, {SDL_SCANCODE_S, 0x1F, BASE}, {SDL_SCANCODE_D, 0x20, BASE},
    {SDL_SCANCODE_F, 0x21, BASE}, {SDL_SCANCODE_G, 0x22, BASE}, {SDL_SCANCODE_H, 0x23, BASE},
    {SDL_SCANCODE_J, 0x24, BASE}, {SDL_SCANCODE_K, 0x25, BASE}, {SDL_SCANCODE_L, 0x26, BASE},
    {SDL_SCANCODE_SEMICOLON, 0x27, BASE}, {SDL_SCANCODE_APOSTROPHE, 0x28, BASE},
    {SDL_SCANCODE_RETURN, 0x1C, BASE},

    // Lower letter row
    {SDL_SCANCODE_LSHIFT, 0x2A, BASE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, BASE},
    {SDL_SCANCODE_Z, 0x2C, BASE}, {SDL_SCANCODE_X, 0x2D, BASE}, {SDL_SCANCODE_C, 0x2E, BASE},
    {SDL_SCANCODE_V, 0x2F, BASE}, {SDL_SCANCODE_B, 0x30, BASE}, {SDL_SCANCODE_N, 0x31, BASE},
    {SDL_SCANCODE_M, 0x32, BASE},
    {SDL_SCANCODE_COMMA, 0x33, BASE}, {SDL_SCANCODE_PERIOD, 0x34, BASE}, {SDL_SCANCODE_SLASH, 0x35, BASE},
    {SDL_SCANCODE_RSHIFT, 0x36, BASE},

    // Bottom row
    {SDL_SCANCODE_LCTRL, 0x1D, BASE},
    {SDL_SCANCODE_LGUI, 0x5B, EXT},
    {SDL_SCANCODE_LALT, 0x38, BASE},
    {SDL_SCANCODE_SPACE, 0x39, BASE},
    {SDL_SCANCODE_RALT, 0x38, EXT},
    {SDL_SCANCODE_RGUI, 0x5C, EXT},
    {SDL_SCANCODE_APPLICATION, 0x5D, EXT},
    {SDL_SCANCODE_RCTRL, 0x1D, EXT},

    // The grey block between the main keys and the keypad
    {SDL_SCANCODE_INSERT, 0x52, EXT}, {SDL_SCANCODE_HOME, 0x47, EXT}, {SDL_SCANCODE_PAGEUP, 0x49, EXT},
    {SDL_SCANCODE_DELETE, 0x53, EXT}, {SDL_SCANCODE_END, 0x4F, EXT}, {SDL_SCANCODE_PAGEDOWN, 0x51, EXT},
    {SDL_SCANCODE_UP, 0x48, EXT}, {SDL_SCANCODE_LEFT, 0x4B, EXT},
    {SDL_SCANCODE_DOWN, 0x50, EXT}, {SDL_SCANCODE_RIGHT, 0x4D, EXT},

    // Keypad
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, BASE},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, EXT},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, BASE},
    {SDL_SCANCODE_KP_MINUS, 0x4A, BASE},
    {SDL_SCANCODE_KP_7, 0x47, BASE}, {SDL_SCANCODE_KP_8, 0x48, BASE}, {SDL_SCANCODE_KP_9, 0x49, BASE},
    {SDL_SCANCODE_KP_PLUS, 0x4E, BASE},
    {SDL_SCANCODE_KP_4, 0x4B, BASE}, {SDL_SCANCODE_KP_5, 0x4C, BASE}, {SDL_SCANCODE_KP_6, 0x4D, BASE},
    {SDL_SCANCODE_KP_1, 0x4F, BASE}, {SDL_SCANCODE_KP_2, 0x50, BASE}, {SDL_SCANCODE_KP_3, 0x51, BASE},
    {SDL_SCANCODE_KP_ENTER, 0x1C, EXT},
    {SDL_SCANCODE_KP_0, 0x52, BASE},
    {SDL_SCANCODE_KP_PERIOD, 0x53, BASE},
};

constexpr std::array<std::optional<PcKey>, SDL_NUM_SCANCODES> make_table() {
    std::array<std::optional<PcKey>, SDL_NUM_SCANCODES> table{};
    for (const Entry& e : ENTRIES) table[static_cast<std::size_t>(e.sdl)] = PcKey{e.scan_code, e.extended};
    return table;
}

constexpr auto TABLE = make_table();

}  // namespace keymap_detail

// The PC key at the position SDL reports; nothing for keys a PC keyboard
// does not have (media keys, extra function keys ...).
constexpr std::optional<PcKey> pc_key(SDL_Scancode scancode) {
    const auto i = static_cast<std::size_t>(scancode);
    if (i >= keymap_detail::TABLE.size()) return std::nullopt;
    return keymap_detail::TABLE[i];
}

// The Shift, Ctrl and Alt bits of a key press from SDL's modifier state of
// that press.  The lock keys are not taken from SDL: the keyboard keeps its
// own lock states, toggled by the lock keys' presses.
constexpr std::uint8_t pc_modifiers(std::uint16_t sdl_mod) {
    std::uint8_t m = 0;
    if (sdl_mod & KMOD_LSHIFT) m |= SHIFT_LEFT;
    if (sdl_mod & KMOD_RSHIFT) m |= SHIFT_RIGHT;
    if (sdl_mod & KMOD_CTRL) m |= SHIFT_CTRL;
    if (sdl_mod & KMOD_ALT) m |= SHIFT_ALT;
    return m;
}

// Alt+Enter switches between full screen and a window; the host keeps it
// for itself.
constexpr bool is_window_toggle(SDL_Scancode scancode, std::uint16_t sdl_mod) {
    return scancode == SDL_SCANCODE_RETURN && (sdl_mod & KMOD_ALT) != 0;
}

// SDL numbers the buttons 1 left, 2 middle, 3 right; the mouse driver 0
// left, 1 right, 2 middle.  -1 for buttons the driver does not have.
constexpr int driver_button(std::uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace platform::sdl
