// Browser key positions to PC keyboard make codes (scan code set 1).
//
// KeyboardEvent.code names the physical key position, whatever the layout
// and whatever the lock states, as SDL's scancodes do on the desktop: a
// make code per key position, and the 0xE0 prefix for the keys added to
// the original 84-key layout.  KeyboardEvent.key or keyCode would not do:
// keypad 7 with Num Lock off arrives as "Home", the key of the grey block.
// The keypad digits are therefore always their Num-Lock-off codes here, and
// the program's own keyboard state decides whether they type digits.
//
// Plain constexpr data without any browser header, so that the table is
// checked by the native tests beside the desktop's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/input.hpp"

namespace platform::web {

struct PcKey {
    std::uint8_t scan_code = 0;
    bool extended = false;

    friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

struct KeyEntry {
    std::string_view code;  // KeyboardEvent.code
    std::uint8_t scan_code;
    bool extended;
};

namespace keymap_detail {
constexpr bool EXT = true;
constexpr bool BASE = false;
}  // namespace keymap_detail

// Every key of a 104-key PC keyboard and the key left of Z of the 102/105-key
// layouts.  The hash key of ISO layouts arrives as "Backslash", the code of
// the key in its place, which is also what it sends on a PC.
inline constexpr KeyEntry KEYS[] = {
    // Top row
    {"Escape", 0x01, keymap_detail::BASE},
    {"F1", 0x3B, keymap_detail::BASE}, {"F2", 0x3C, keymap_detail::BASE}, {"F3", 0x3D, keymap_detail::BASE},
    {"F4", 0x3E, keymap_detail::BASE}, {"F5", 0x3F, keymap_detail::BASE}, {"F6", 0x40, keymap_detail::BASE},
    {"F7", 0x41, keymap_detail::BASE}, {"F8", 0x42, keymap_detail::BASE}, {"F9", 0x43, keymap_detail::BASE},
    {"F10", 0x44, keymap_detail::BASE}, {"F11", 0x57, keymap_detail::BASE}, {"F12", 0x58, keymap_detail::BASE},
    // Print Screen arrives as E0 2A E0 37: the 37 is the key's own code.
    {"PrintScreen", 0x37, keymap_detail::EXT},
    {"ScrollLock", 0x46, keymap_detail::BASE},
    // Pause sends E1 1D 45; passed on with the extended flag so that its 45
    // is not taken for Num Lock.
    {"Pause", 0x45, keymap_detail::EXT},

    // Digit row
    {"Backquote", 0x29, keymap_detail::BASE},
    {"Digit1", 0x02, keymap_detail::BASE}, {"Digit2", 0x03, keymap_detail::BASE},
    {"Digit3", 0x04, keymap_detail::BASE}, {"Digit4", 0x05, keymap_detail::BASE},
    {"Digit5", 0x06, keymap_detail::BASE}, {"Digit6", 0x07, keymap_detail::BASE},
    {"Digit7", 0x08, keymap_detail::BASE}, {"Digit8", 0x09, keymap_detail::BASE},
    {"Digit9", 0x0A, keymap_detail::BASE}, {"Digit0", 0x0B, keymap_detail::BASE},
    {"Minus", 0x0C, keymap_detail::BASE}, {"Equal", 0x0D, keymap_detail::BASE},
    {"Backspace", 0x0E, keymap_detail::BASE},

    // Upper letter row
    {"Tab", 0x0F, keymap_detail::BASE},
    {"KeyQ", 0x10, keymap_detail::BASE}, {"KeyW", 0x11, keymap_detail::BASE}, {"KeyE", 0x12, keymap_detail::BASE},
    {"KeyR", 0x13, keymap_detail::BASE}, {"KeyT", 0x14, keymap_detail::BASE}, {"KeyY", 0x15, keymap_detail::BASE},
    {"KeyU", 0x16, keymap_detail::BASE}, {"KeyI", 0x17, keymap_detail::BASE}, {"KeyO", 0x18, keymap_detail::BASE},
    {"KeyP", 0x19, keymap_detail::BASE},
    {"BracketLeft", 0x1A, keymap_detail::BASE}, {"BracketRight", 0x1B, keymap_detail::BASE},
    {"Backslash", 0x2B, keymap_detail::BASE},

    // Middle letter row
    {"CapsLock", 0x3A, keymap_detail::BASE},
    {"KeyA", 0x1E, keymap_detail::BASE}, {"KeyS", 0x1F, keymap_detail::BASE}, {"KeyD", 0x20, keymap_detail::BASE},
    {"KeyF", 0x21, keymap_detail::BASE}, {"KeyG", 0x22, keymap_detail::BASE}, {"KeyH", 0x23, keymap_detail::BASE},
    {"KeyJ", 0x24, keymap_detail::BASE}, {"KeyK", 0x25, keymap_detail::BASE}, {"KeyL", 0x26, keymap_detail::BASE},
    {"Semicolon", 0x27, keymap_detail::BASE}, {"Quote", 0x28, keymap_detail::BASE},
    {"Enter", 0x1C, keymap_detail::BASE},

    // Lower letter row
    {"ShiftLeft", 0x2A, keymap_detail::BASE},
    {"IntlBackslash", 0x56, keymap_detail::BASE},
    {"KeyZ", 0x2C, keymap_detail::BASE}, {"KeyX", 0x2D, keymap_detail::BASE}, {"KeyC", 0x2E, keymap_detail::BASE},
    {"KeyV", 0x2F, keymap_detail::BASE}, {"KeyB", 0x30, keymap_detail::BASE}, {"KeyN", 0x31, keymap_detail::BASE},
    {"KeyM", 0x32, keymap_detail::BASE},
    {"Comma", 0x33, keymap_detail::BASE}, {"Period", 0x34, keymap_detail::BASE}, {"Slash", 0x35, keymap_detail::BASE},
    {"ShiftRight", 0x36, keymap_detail::BASE},

    // Bottom row ("OSLeft"/"OSRight": older Firefox's names of the Windows keys)
    {"ControlLeft", 0x1D, keymap_detail::BASE},
    {"MetaLeft", 0x5B, keymap_detail::EXT}, {"OSLeft", 0x5B, keymap_detail::EXT},
    {"AltLeft", 0x38, keymap_detail::BASE},
    {"Space", 0x39, keymap_detail::BASE},
    {"AltRight", 0x38, keymap_detail::EXT},
    {"MetaRight", 0x5C, keymap_detail::EXT}, {"OSRight", 0x5C, keymap_detail::EXT},
    {"ContextMenu", 0x5D, keymap_detail::EXT},
    {"ControlRight", 0x1D, keymap_detail::EXT},

    // The grey block between the main keys and the keypad
    {"Insert", 0x52, keymap_detail::EXT}, {"Home", 0x47, keymap_detail::EXT}, {"PageUp", 0x49, keymap_detail::EXT},
    {"Delete", 0x53, keymap_detail::EXT}, {"End", 0x4F, keymap_detail::EXT}, {"PageDown", 0x51, keymap_detail::EXT},
    {"ArrowUp", 0x48, keymap_detail::EXT}, {"ArrowLeft", 0x4B, keymap_detail::EXT},
    {"ArrowDown", 0x50, keymap_detail::EXT}, {"ArrowRight", 0x4D, keymap_detail::EXT},

    // Keypad
    {"NumLock", 0x45, keymap_detail::BASE},
    {"NumpadDivide", 0x35, keymap_detail::EXT},
    {"NumpadMultiply", 0x37, keymap_detail::BASE},
    {"NumpadSubtract", 0x4A, keymap_detail::BASE},
    {"Numpad7", 0x47, keymap_detail::BASE}, {"Numpad8", 0x48, keymap_detail::BASE},
    {"Numpad9", 0x49, keymap_detail::BASE},
    {"NumpadAdd", 0x4E, keymap_detail::BASE},
    {"Numpad4", 0x4B, keymap_detail::BASE}, {"Numpad5", 0x4C, keymap_detail::BASE},
    {"Numpad6", 0x4D, keymap_detail::BASE},
    {"Numpad1", 0x4F, keymap_detail::BASE}, {"Numpad2", 0x50, keymap_detail::BASE},
    {"Numpad3", 0x51, keymap_detail::BASE},
    {"NumpadEnter", 0x1C, keymap_detail::EXT},
    {"Numpad0", 0x52, keymap_detail::BASE},
    {"NumpadDecimal", 0x53, keymap_detail::BASE},
};

inline constexpr int KEY_COUNT = static_cast<int>(sizeof KEYS / sizeof KEYS[0]);

// The PC key at the position the browser reports; nothing for keys a PC
// keyboard does not have (media keys, the JIS and Korean extras ...).
constexpr std::optional<PcKey> pc_key(std::string_view code) {
    for (const KeyEntry& e : KEYS) {
        if (e.code == code) return PcKey{e.scan_code, e.extended};
    }
    return std::nullopt;
}

// The page tells which modifiers are down in these bits; the two Shift keys
// apart, as the PC's shift flags keep them.
constexpr unsigned PAGE_SHIFT_LEFT = 1, PAGE_SHIFT_RIGHT = 2, PAGE_CTRL = 4, PAGE_ALT = 8;

// The Shift, Ctrl and Alt bits of a key press.  The lock keys are not taken
// from the browser: the keyboard keeps its own lock states, toggled by the
// lock keys' presses.
constexpr std::uint8_t pc_modifiers(unsigned page_bits) {
    std::uint8_t m = 0;
    if (page_bits & PAGE_SHIFT_LEFT) m |= SHIFT_LEFT;
    if (page_bits & PAGE_SHIFT_RIGHT) m |= SHIFT_RIGHT;
    if (page_bits & PAGE_CTRL) m |= SHIFT_CTRL;
    if (page_bits & PAGE_ALT) m |= SHIFT_ALT;
    return m;
}

// MouseEvent.button numbers 0 left, 1 middle, 2 right; the mouse driver 0
// left, 1 right, 2 middle.  -1 for buttons the driver does not have (back,
// forward).
constexpr int driver_button(int page_button) {
    switch (page_button) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 1;
        default: return -1;
    }
}

}  // namespace platform::web
