// The keys of a PC keyboard by position: what each host calls a position,
// and the make code (scan code set 1) the PC's keyboard sends for it.
//
// SDL's scan codes are the USB usage codes of the keyboard page, and the
// page's KeyboardEvent.code names the same USB positions, so one row per
// position serves every host: whatever the layout and whatever the lock
// states, a position is one make code, and the 0xE0 prefix marks the keys
// that were added to the original 84-key layout (the grey cursor block, the
// right Ctrl and Alt, keypad Enter and divide, the Windows keys).  The
// keypad digits are therefore always their Num-Lock-off codes; whether
// they type digits is the keyboard state's business, not the host's.
// KeyboardEvent.key or an SDL key code would not do: keypad 7 with Num Lock
// off arrives as "Home", the key of the grey block.
//
// The X keysym name of a position (US layout, Num Lock off) is the name the
// tests' input language writes keys with, as they are typed under X.
//
// Plain constexpr data without any host's header, so that every host and
// the tests share it and it can be checked without a window or a browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/input.hpp"

namespace platform {

struct PcKey {
    std::uint8_t scan_code = 0;
    bool extended = false;

    friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

struct KeyPosition {
    std::uint16_t usb;           // USB usage on the keyboard page, SDL's scan code; 0: no such name
    std::string_view page_code;  // KeyboardEvent.code; "": no such name
    std::string_view x_name;     // X keysym of the position; "": none the input language uses
    std::string_view x_alias;    // the keypad's other keysym (with Num Lock on)
    PcKey pc;
};

namespace pc_keys_detail {
constexpr bool EXT = true;
constexpr bool BASE = false;
}  // namespace pc_keys_detail

// Every key of a 104-key PC keyboard, and the two keys that the 102/105-key
// layouts add: the key left of Z, and the hash key of ISO layouts, which sits
// where the backslash key is and sends its code (the page names it
// "Backslash", SDL has a code of its own).  Rows without a USB usage are
// the page's older names of a position ("OSLeft"/"OSRight": older
// Firefox's Windows keys).
inline constexpr KeyPosition KEY_POSITIONS[] = {
    // Top row
    {41, "Escape", "Escape", "", {0x01, pc_keys_detail::BASE}},
    {58, "F1", "F1", "", {0x3B, pc_keys_detail::BASE}},
    {59, "F2", "F2", "", {0x3C, pc_keys_detail::BASE}},
    {60, "F3", "F3", "", {0x3D, pc_keys_detail::BASE}},
    {61, "F4", "F4", "", {0x3E, pc_keys_detail::BASE}},
    {62, "F5", "F5", "", {0x3F, pc_keys_detail::BASE}},
    {63, "F6", "F6", "", {0x40, pc_keys_detail::BASE}},
    {64, "F7", "F7", "", {0x41, pc_keys_detail::BASE}},
    {65, "F8", "F8", "", {0x42, pc_keys_detail::BASE}},
    {66, "F9", "F9", "", {0x43, pc_keys_detail::BASE}},
    {67, "F10", "F10", "", {0x44, pc_keys_detail::BASE}},
    {68, "F11", "F11", "", {0x57, pc_keys_detail::BASE}},
    {69, "F12", "F12", "", {0x58, pc_keys_detail::BASE}},
    // Print Screen arrives as E0 2A E0 37: the 37 is the key's own code.
    {70, "PrintScreen", "", "", {0x37, pc_keys_detail::EXT}},
    {71, "ScrollLock", "Scroll_Lock", "", {0x46, pc_keys_detail::BASE}},
    // Pause sends E1 1D 45.  Its 45 must not be taken for Num Lock, so it is
    // passed on with the extended flag, which keeps it apart.
    {72, "Pause", "", "", {0x45, pc_keys_detail::EXT}},

    // Digit row
    {53, "Backquote", "grave", "", {0x29, pc_keys_detail::BASE}},
    {30, "Digit1", "1", "", {0x02, pc_keys_detail::BASE}},
    {31, "Digit2", "2", "", {0x03, pc_keys_detail::BASE}},
    {32, "Digit3", "3", "", {0x04, pc_keys_detail::BASE}},
    {33, "Digit4", "4", "", {0x05, pc_keys_detail::BASE}},
    {34, "Digit5", "5", "", {0x06, pc_keys_detail::BASE}},
    {35, "Digit6", "6", "", {0x07, pc_keys_detail::BASE}},
    {36, "Digit7", "7", "", {0x08, pc_keys_detail::BASE}},
    {37, "Digit8", "8", "", {0x09, pc_keys_detail::BASE}},
    {38, "Digit9", "9", "", {0x0A, pc_keys_detail::BASE}},
    {39, "Digit0", "0", "", {0x0B, pc_keys_detail::BASE}},
    {45, "Minus", "minus", "", {0x0C, pc_keys_detail::BASE}},
    {46, "Equal", "equal", "", {0x0D, pc_keys_detail::BASE}},
    {42, "Backspace", "BackSpace", "", {0x0E, pc_keys_detail::BASE}},

    // Upper letter row
    {43, "Tab", "Tab", "", {0x0F, pc_keys_detail::BASE}},
    {20, "KeyQ", "q", "", {0x10, pc_keys_detail::BASE}},
    {26, "KeyW", "w", "", {0x11, pc_keys_detail::BASE}},
    {8, "KeyE", "e", "", {0x12, pc_keys_detail::BASE}},
    {21, "KeyR", "r", "", {0x13, pc_keys_detail::BASE}},
    {23, "KeyT", "t", "", {0x14, pc_keys_detail::BASE}},
    {28, "KeyY", "y", "", {0x15, pc_keys_detail::BASE}},
    {24, "KeyU", "u", "", {0x16, pc_keys_detail::BASE}},
    {12, "KeyI", "i", "", {0x17, pc_keys_detail::BASE}},
    {18, "KeyO", "o", "", {0x18, pc_keys_detail::BASE}},
    {19, "KeyP", "p", "", {0x19, pc_keys_detail::BASE}},
    {47, "BracketLeft", "bracketleft", "", {0x1A, pc_keys_detail::BASE}},
    {48, "BracketRight", "bracketright", "", {0x1B, pc_keys_detail::BASE}},
    {49, "Backslash", "backslash", "", {0x2B, pc_keys_detail::BASE}},
    {50, "", "", "", {0x2B, pc_keys_detail::BASE}},

    // Middle letter row
    {57, "CapsLock", "Caps_Lock", "", {0x3A, pc_keys_detail::BASE}},
    {4, "KeyA", "a", "", {0x1E, pc_keys_detail::BASE}},
    {22, "KeyS", "s", "", {0x1F, pc_keys_detail::BASE}},
    {7, "KeyD", "d", "", {0x20, pc_keys_detail::BASE}},
    {9, "KeyF", "f", "", {0x21, pc_keys_detail::BASE}},
    {10, "KeyG", "g", "", {0x22, pc_keys_detail::BASE}},
    {11, "KeyH", "h", "", {0x23, pc_keys_detail::BASE}},
    {13, "KeyJ", "j", "", {0x24, pc_keys_detail::BASE}},
    {14, "KeyK", "k", "", {0x25, pc_keys_detail::BASE}},
    {15, "KeyL", "l", "", {0x26, pc_keys_detail::BASE}},
    {51, "Semicolon", "semicolon", "", {0x27, pc_keys_detail::BASE}},
    {52, "Quote", "apostrophe", "", {0x28, pc_keys_detail::BASE}},
    {40, "Enter", "Return", "", {0x1C, pc_keys_detail::BASE}},

    // Lower letter row
    {225, "ShiftLeft", "Shift_L", "", {0x2A, pc_keys_detail::BASE}},
    {100, "IntlBackslash", "", "", {0x56, pc_keys_detail::BASE}},
    {29, "KeyZ", "z", "", {0x2C, pc_keys_detail::BASE}},
    {27, "KeyX", "x", "", {0x2D, pc_keys_detail::BASE}},
    {6, "KeyC", "c", "", {0x2E, pc_keys_detail::BASE}},
    {25, "KeyV", "v", "", {0x2F, pc_keys_detail::BASE}},
    {5, "KeyB", "b", "", {0x30, pc_keys_detail::BASE}},
    {17, "KeyN", "n", "", {0x31, pc_keys_detail::BASE}},
    {16, "KeyM", "m", "", {0x32, pc_keys_detail::BASE}},
    {54, "Comma", "comma", "", {0x33, pc_keys_detail::BASE}},
    {55, "Period", "period", "", {0x34, pc_keys_detail::BASE}},
    {56, "Slash", "slash", "", {0x35, pc_keys_detail::BASE}},
    {229, "ShiftRight", "Shift_R", "", {0x36, pc_keys_detail::BASE}},

    // Bottom row
    {224, "ControlLeft", "Control_L", "", {0x1D, pc_keys_detail::BASE}},
    {227, "MetaLeft", "Super_L", "", {0x5B, pc_keys_detail::EXT}},
    {0, "OSLeft", "", "", {0x5B, pc_keys_detail::EXT}},
    {226, "AltLeft", "Alt_L", "", {0x38, pc_keys_detail::BASE}},
    {44, "Space", "space", "", {0x39, pc_keys_detail::BASE}},
    {230, "AltRight", "Alt_R", "", {0x38, pc_keys_detail::EXT}},
    {231, "MetaRight", "Super_R", "", {0x5C, pc_keys_detail::EXT}},
    {0, "OSRight", "", "", {0x5C, pc_keys_detail::EXT}},
    {101, "ContextMenu", "Menu", "", {0x5D, pc_keys_detail::EXT}},
    {228, "ControlRight", "Control_R", "", {0x1D, pc_keys_detail::EXT}},

    // The grey block between the main keys and the keypad
    {73, "Insert", "Insert", "", {0x52, pc_keys_detail::EXT}},
    {74, "Home", "Home", "", {0x47, pc_keys_detail::EXT}},
    {75, "PageUp", "Prior", "", {0x49, pc_keys_detail::EXT}},
    {76, "Delete", "Delete", "", {0x53, pc_keys_detail::EXT}},
    {77, "End", "End", "", {0x4F, pc_keys_detail::EXT}},
    {78, "PageDown", "Next", "", {0x51, pc_keys_detail::EXT}},
    {82, "ArrowUp", "Up", "", {0x48, pc_keys_detail::EXT}},
    {80, "ArrowLeft", "Left", "", {0x4B, pc_keys_detail::EXT}},
    {81, "ArrowDown", "Down", "", {0x50, pc_keys_detail::EXT}},
    {79, "ArrowRight", "Right", "", {0x4D, pc_keys_detail::EXT}},

    // Keypad
    {83, "NumLock", "Num_Lock", "", {0x45, pc_keys_detail::BASE}},
    {84, "NumpadDivide", "KP_Divide", "", {0x35, pc_keys_detail::EXT}},
    {85, "NumpadMultiply", "KP_Multiply", "", {0x37, pc_keys_detail::BASE}},
    {86, "NumpadSubtract", "KP_Subtract", "", {0x4A, pc_keys_detail::BASE}},
    {95, "Numpad7", "KP_7", "KP_Home", {0x47, pc_keys_detail::BASE}},
    {96, "Numpad8", "KP_8", "KP_Up", {0x48, pc_keys_detail::BASE}},
    {97, "Numpad9", "KP_9", "KP_Prior", {0x49, pc_keys_detail::BASE}},
    {87, "NumpadAdd", "KP_Add", "", {0x4E, pc_keys_detail::BASE}},
    {92, "Numpad4", "KP_4", "KP_Left", {0x4B, pc_keys_detail::BASE}},
    {93, "Numpad5", "KP_5", "KP_Begin", {0x4C, pc_keys_detail::BASE}},
    {94, "Numpad6", "KP_6", "KP_Right", {0x4D, pc_keys_detail::BASE}},
    {89, "Numpad1", "KP_1", "KP_End", {0x4F, pc_keys_detail::BASE}},
    {90, "Numpad2", "KP_2", "KP_Down", {0x50, pc_keys_detail::BASE}},
    {91, "Numpad3", "KP_3", "KP_Next", {0x51, pc_keys_detail::BASE}},
    {88, "NumpadEnter", "KP_Enter", "", {0x1C, pc_keys_detail::EXT}},
    {98, "Numpad0", "KP_0", "KP_Insert", {0x52, pc_keys_detail::BASE}},
    {99, "NumpadDecimal", "KP_Delete", "", {0x53, pc_keys_detail::BASE}},
};

// The PC key at a USB position (SDL's scan code); nothing for keys a PC
// keyboard does not have (media keys, extra function keys ...).
constexpr std::optional<PcKey> pc_key_at_usb(unsigned usage) {
    if (usage == 0) return std::nullopt;
    for (const KeyPosition& k : KEY_POSITIONS) {
        if (k.usb == usage) return k.pc;
    }
    return std::nullopt;
}

// The PC key at a position the page names (KeyboardEvent.code).
constexpr std::optional<PcKey> pc_key_at_page_code(std::string_view code) {
    if (code.empty()) return std::nullopt;
    for (const KeyPosition& k : KEY_POSITIONS) {
        if (k.page_code == code) return k.pc;
    }
    return std::nullopt;
}

// The Shift, Ctrl and Alt bits of a key press, from what the host says is
// held down with it.  The lock states are never taken from a host: the
// keyboard keeps its own, toggled by the lock keys' presses.
constexpr std::uint8_t pc_modifiers(bool left_shift, bool right_shift, bool ctrl, bool alt) {
    return static_cast<std::uint8_t>((left_shift ? SHIFT_LEFT : 0) | (right_shift ? SHIFT_RIGHT : 0) |
                                      (ctrl ? SHIFT_CTRL : 0) | (alt ? SHIFT_ALT : 0));
}

// The mouse driver numbers its buttons 0 left, 1 right, 2 middle; the hosts
// count them left, middle, right (SDL from 1, the page from 0).  -1 for
// buttons the driver does not have.
constexpr int driver_button(int from_left_middle_right) {
    switch (from_left_middle_right) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 1;
        default: return -1;
    }
}

}  // namespace platform
