// Keyboard layouts other than the US one, as the tests type with them: for
// each key name (the X keysym a player's key types under that layout, as
// xdotool presses it), the key position that types it and the characters it
// types plain and with Shift.  Under X the real program is given the layout
// itself (setxkbmap); the headless host and the page are handed the same
// positions and characters from here.
#pragma once

#include <span>
#include <string_view>

namespace layouts {

struct LayoutKey {
    std::string_view name;       // X keysym
    std::string_view page_code;  // the position, as KeyboardEvent.code names it
    char32_t plain;
    char32_t shifted;
};

// The German layout's keys that the tests type: its letters (Z and Y
// change places), its digits, its umlauts and sharp s.
inline constexpr LayoutKey GERMAN[] = {
    {"a", "KeyA", U'a', U'A'}, {"b", "KeyB", U'b', U'B'}, {"c", "KeyC", U'c', U'C'}, {"d", "KeyD", U'd', U'D'},
    {"e", "KeyE", U'e', U'E'}, {"f", "KeyF", U'f', U'F'}, {"g", "KeyG", U'g', U'G'}, {"h", "KeyH", U'h', U'H'},
    {"i", "KeyI", U'i', U'I'}, {"j", "KeyJ", U'j', U'J'}, {"k", "KeyK", U'k', U'K'}, {"l", "KeyL", U'l', U'L'},
    {"m", "KeyM", U'm', U'M'}, {"n", "KeyN", U'n', U'N'}, {"o", "KeyO", U'o', U'O'}, {"p", "KeyP", U'p', U'P'},
    {"q", "KeyQ", U'q', U'Q'}, {"r", "KeyR", U'r', U'R'}, {"s", "KeyS", U's', U'S'}, {"t", "KeyT", U't', U'T'},
    {"u", "KeyU", U'u', U'U'}, {"v", "KeyV", U'v', U'V'}, {"w", "KeyW", U'w', U'W'}, {"x", "KeyX", U'x', U'X'},
    {"y", "KeyZ", U'y', U'Y'}, {"z", "KeyY", U'z', U'Z'},
    {"1", "Digit1", U'1', U'!'}, {"2", "Digit2", U'2', U'"'}, {"3", "Digit3", U'3', U'§'},
    {"4", "Digit4", U'4', U'$'}, {"5", "Digit5", U'5', U'%'}, {"6", "Digit6", U'6', U'&'},
    {"7", "Digit7", U'7', U'/'}, {"8", "Digit8", U'8', U'('}, {"9", "Digit9", U'9', U')'},
    {"0", "Digit0", U'0', U'='},
    {"udiaeresis", "BracketLeft", U'ü', U'Ü'}, {"odiaeresis", "Semicolon", U'ö', U'Ö'},
    {"adiaeresis", "Quote", U'ä', U'Ä'}, {"ssharp", "Minus", U'ß', U'?'},
    {"space", "Space", U' ', U' '},
};

// The layout of a name ("de"); empty for the US one and for names not known.
inline std::span<const LayoutKey> layout_named(std::string_view name) {
    if (name == "de") return GERMAN;
    return {};
}

}  // namespace layouts
