#include "platform/sdl/keymap.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::sdl::pc_key;
using platform::PcKey;

// The test does not link SDL itself, so keys are named by their numbers.
std::string scancode_name(SDL_Scancode sdl) { return "SDL scancode " + std::to_string(static_cast<int>(sdl)); }

struct Expected {
    SDL_Scancode sdl;
    const char* name;
    std::uint8_t scan_code;
    bool extended;
};

// The keys the game itself defines, with the codes its screens compare
// against, and the keys whose codes are easy to get wrong (the ones sent
// with the extended prefix and their non-extended twins).
const std::vector<Expected> KNOWN_CODES = {
    {SDL_SCANCODE_ESCAPE, "Esc", 1, false},
    {SDL_SCANCODE_RETURN, "Enter", 28, false},
    {SDL_SCANCODE_SPACE, "Space", 57, false},
    {SDL_SCANCODE_KP_1, "keypad 1", 79, false},
    {SDL_SCANCODE_KP_2, "keypad 2", 80, false},
    {SDL_SCANCODE_KP_3, "keypad 3", 81, false},
    {SDL_SCANCODE_KP_4, "keypad 4", 75, false},
    {SDL_SCANCODE_KP_5, "keypad 5", 76, false},
    {SDL_SCANCODE_KP_6, "keypad 6", 77, false},
    {SDL_SCANCODE_KP_7, "keypad 7", 71, false},
    {SDL_SCANCODE_KP_8, "keypad 8", 72, false},
    {SDL_SCANCODE_KP_9, "keypad 9", 73, false},
    {SDL_SCANCODE_UP, "grey Up", 72, true},
    {SDL_SCANCODE_DOWN, "grey Down", 80, true},
    {SDL_SCANCODE_LEFT, "grey Left", 75, true},
    {SDL_SCANCODE_RIGHT, "grey Right", 77, true},
    {SDL_SCANCODE_KP_0, "keypad 0", 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, "keypad period", 0x53, false},
    {SDL_SCANCODE_KP_ENTER, "keypad Enter", 0x1C, true},
    {SDL_SCANCODE_KP_DIVIDE, "keypad divide", 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, "keypad multiply", 0x37, false},
    {SDL_SCANCODE_KP_MINUS, "keypad minus", 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, "keypad plus", 0x4E, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, "Num Lock", 0x45, false},
    {SDL_SCANCODE_CAPSLOCK, "Caps Lock", 0x3A, false},
    {SDL_SCANCODE_SCROLLLOCK, "Scroll Lock", 0x46, false},
    {SDL_SCANCODE_LSHIFT, "left Shift", 0x2A, false},
    {SDL_SCANCODE_RSHIFT, "right Shift", 0x36, false},
    {SDL_SCANCODE_LCTRL, "left Ctrl", 0x1D, false},
    {SDL_SCANCODE_RCTRL, "right Ctrl", 0x1D, true},
    {SDL_SCANCODE_LALT, "left Alt", 0x38, false},
    {SDL_SCANCODE_RALT, "right Alt", 0x38, true},
    {SDL_SCANCODE_INSERT, "Insert", 0x52, true},
    {SDL_SCANCODE_DELETE, "Delete", 0x53, true},
    {SDL_SCANCODE_HOME, "Home", 0x47, true},
    {SDL_SCANCODE_END, "End", 0x4F, true},
    {SDL_SCANCODE_PAGEUP, "Page Up", 0x49, true},
    {SDL_SCANCODE_PAGEDOWN, "Page Down", 0x51, true},
    {SDL_SCANCODE_A, "A", 0x1E, false},
    {SDL_SCANCODE_Z, "Z", 0x2C, false},
    {SDL_SCANCODE_1, "1", 0x02, false},
    {SDL_SCANCODE_0, "0", 0x0B, false},
    {SDL_SCANCODE_F10, "F10", 0x44, false},
    {SDL_SCANCODE_F11, "F11", 0x57, false},
    {SDL_SCANCODE_F12, "F12", 0x58, false},
};

TEST(SdlKeymap, KnownKeysGiveTheirPcCodes) {
    for (const Expected& e : KNOWN_CODES) {
        const auto key = pc_key(e.sdl);
        ASSERT_TRUE(key.has_value()) << e.name << " is not mapped";
        EXPECT_EQ(key->scan_code, e.scan_code) << e.name;
        EXPECT_EQ(key->extended, e.extended) << e.name;
    }
}

// Keys that share a make code and are told apart only by the extended
// prefix: the game reads grey arrows in menus and keypad digits in games,
// so mixing them up would move a menu bar with the keypad.
TEST(SdlKeymap, KeypadAndGreyTwinsDifferOnlyInTheExtendedFlag) {
    const std::vector<std::pair<SDL_Scancode, SDL_Scancode>> twins = {
        {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},       {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},
        {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},     {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},
        {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},     {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
        {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP},   {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
        {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT},   {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
        {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}, {SDL_SCANCODE_SLASH, SDL_SCANCODE_KP_DIVIDE},
        {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},   {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
    };
    for (const auto& [plain, grey] : twins) {
        const auto a = pc_key(plain);
        const auto b = pc_key(grey);
        ASSERT_TRUE(a && b) << scancode_name(plain) << " / " << scancode_name(grey);
        EXPECT_EQ(a->scan_code, b->scan_code) << scancode_name(plain);
        EXPECT_FALSE(a->extended) << scancode_name(plain);
        EXPECT_TRUE(b->extended) << scancode_name(grey);
    }
}

// Every key position of a 104-key keyboard (US layout) by its SDL name.
const std::vector<SDL_Scancode> PC_104_KEYS = {
    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5,
    SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11,
    SDL_SCANCODE_F12, SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_PAUSE,
    SDL_SCANCODE_GRAVE, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
    SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0, SDL_SCANCODE_MINUS,
    SDL_SCANCODE_EQUALS, SDL_SCANCODE_BACKSPACE,
    SDL_SCANCODE_TAB, SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
    SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH,
    SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G,
    SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON,
    SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_RETURN,
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B,
    SDL_SCANCODE_N, SDL_SCANCODE_M, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH,
    SDL_SCANCODE_RSHIFT,
    SDL_SCANCODE_LCTRL, SDL_SCANCODE_LGUI, SDL_SCANCODE_LALT, SDL_SCANCODE_SPACE, SDL_SCANCODE_RALT,
    SDL_SCANCODE_RGUI, SDL_SCANCODE_APPLICATION, SDL_SCANCODE_RCTRL,
    SDL_SCANCODE_INSERT, SDL_SCANCODE_HOME, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_DELETE, SDL_SCANCODE_END,
    SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT,
    SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_KP_MINUS,
    SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_4,
    SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
    SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_PERIOD,
};

TEST(SdlKeymap, EveryKeyOfAPcKeyboardIsMappedToItsOwnCode) {
    ASSERT_EQ(PC_104_KEYS.size(), 104u);
    std::map<std::pair<int, bool>, std::string> owner;
    for (SDL_Scancode sdl : PC_104_KEYS) {
        const auto key = pc_key(sdl);
        ASSERT_TRUE(key.has_value()) << scancode_name(sdl) << " is not mapped";
        EXPECT_NE(key->scan_code, 0) << scancode_name(sdl);
        EXPECT_LT(key->scan_code, 0x80) << scancode_name(sdl) << " has a break-code bit";
        const auto [it, fresh] = owner.emplace(std::make_pair(key->scan_code, key->extended), scancode_name(sdl));
        EXPECT_TRUE(fresh) << scancode_name(sdl) << " sends the same code as " << it->second;
    }
}

// Keys beyond the 104: the ISO keys send the codes of their PC places, and
// keys a PC keyboard does not have are not passed on at all.
TEST(SdlKeymap, ExtraKeys) {
    struct Case {
        SDL_Scancode sdl;
        std::optional<PcKey> expected;
    };
    const std::vector<Case> cases = {
        {SDL_SCANCODE_NONUSBACKSLASH, PcKey{0x56, false}},
        {SDL_SCANCODE_NONUSHASH, PcKey{0x2B, false}},
        {SDL_SCANCODE_UNKNOWN, std::nullopt},
        {SDL_SCANCODE_F13, std::nullopt},
        {SDL_SCANCODE_AUDIOPLAY, std::nullopt},
        {SDL_SCANCODE_VOLUMEUP, std::nullopt},
        {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc_key(c.sdl), c.expected) << scancode_name(c.sdl);
    }
}

}  // namespace

namespace {

// SDL's modifier state of a press becomes the Shift, Ctrl and Alt bits the
// keyboard matches user keys with.  The two Shift keys have bits of their
// own (right 0x01, left 0x02); either Ctrl or Alt gives one bit; the lock
// states SDL reports are not taken (the keyboard keeps its own).
TEST(SdlKeymap, ModifierStateOfAPress) {
    using platform::SHIFT_ALT;
    using platform::SHIFT_CTRL;
    using platform::SHIFT_LEFT;
    using platform::SHIFT_RIGHT;
    struct Case {
        const char* name;
        std::uint16_t sdl_mod;
        std::uint8_t expected;
    };
    const std::vector<Case> cases = {
        {"none", KMOD_NONE, 0},
        {"left Shift", KMOD_LSHIFT, SHIFT_LEFT},
        {"right Shift", KMOD_RSHIFT, SHIFT_RIGHT},
        {"both Shifts", KMOD_LSHIFT | KMOD_RSHIFT, SHIFT_LEFT | SHIFT_RIGHT},
        {"left Ctrl", KMOD_LCTRL, SHIFT_CTRL},
        {"right Ctrl", KMOD_RCTRL, SHIFT_CTRL},
        {"left Alt", KMOD_LALT, SHIFT_ALT},
        {"right Alt", KMOD_RALT, SHIFT_ALT},
        {"Ctrl+Alt+right Shift", KMOD_LCTRL | KMOD_RALT | KMOD_RSHIFT, SHIFT_CTRL | SHIFT_ALT | SHIFT_RIGHT},
        {"Num Lock and Caps Lock", KMOD_NUM | KMOD_CAPS, 0},
        {"Windows key and AltGr", KMOD_GUI | KMOD_MODE, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::sdl::pc_modifiers(c.sdl_mod), c.expected) << c.name;
    }
}

TEST(SdlKeymap, OnlyAltWithTheMainEnterTogglesTheWindow) {
    struct Case {
        const char* name;
        SDL_Scancode key;
        std::uint16_t sdl_mod;
        bool toggles;
    };
    const std::vector<Case> cases = {
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, true},
        {"right Alt+Enter", SDL_SCANCODE_RETURN, KMOD_RALT, true},
        {"Alt+Enter with Num Lock on", SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_NUM, true},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, false},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, false},
        {"Shift+Enter", SDL_SCANCODE_RETURN, KMOD_LSHIFT, false},
        {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT, false},
        {"Alt+Space", SDL_SCANCODE_SPACE, KMOD_LALT, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::sdl::is_window_toggle(c.key, c.sdl_mod), c.toggles) << c.name;
    }
}

// The mouse driver numbers its buttons 0 left, 1 right, 2 middle, where SDL
// has the middle button second.
TEST(SdlKeymap, MouseButtons) {
    const std::vector<std::pair<std::uint8_t, int>> cases = {
        {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2},
        {SDL_BUTTON_X1, -1},  {SDL_BUTTON_X2, -1},   {0, -1},
    };
    for (const auto& [sdl, expected] : cases) {
        EXPECT_EQ(platform::sdl::driver_button(sdl), expected) << "SDL button " << int{sdl};
    }
}

}  // namespace
