// The browser's key positions give the PC codes the desktop's give for the
// same positions, so that the game cannot tell the page from the window.
#include "platform/web/keymap.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/sdl/keymap.hpp"

namespace {

using platform::pc_key_at_page_code;

// KeyboardEvent.code and SDL's scancode name the same key position.
struct SamePosition {
    // The string is handed to the page's lookup as it stands and also labels a failure, so it must
    // be spelled exactly as the browser reports it, capitals included.
    const char* code;
    SDL_Scancode sdl;
};

// Both tests of the table use this list: one compares the codes pair by pair, the other demands
// that every page name in the table is listed here. A name added to the table therefore needs a
// row here too. Neither column is unique. Backslash stands against two SDL positions, BACKSLASH
// and NONUSHASH, so both must give one PC code, and MetaLeft and OSLeft are two page names for the
// one position LGUI, as MetaRight and OSRight are for RGUI.
const std::vector<SamePosition> POSITIONS = {
    {"Escape", SDL_SCANCODE_ESCAPE}, {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2}, {"F3", SDL_SCANCODE_F3},
    {"F4", SDL_SCANCODE_F4}, {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6}, {"F7", SDL_SCANCODE_F7},
    {"F8", SDL_SCANCODE_F8}, {"F9", SDL_SCANCODE_F9}, {"F10", SDL_SCANCODE_F10}, {"F11", SDL_SCANCODE_F11},
    {"F12", SDL_SCANCODE_F12}, {"PrintScreen", SDL_SCANCODE_PRINTSCREEN}, {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"Pause", SDL_SCANCODE_PAUSE},
    {"Backquote", SDL_SCANCODE_GRAVE}, {"Digit1", SDL_SCANCODE_1}, {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3}, {"Digit4", SDL_SCANCODE_4}, {"Digit5", SDL_SCANCODE_5}, {"Digit6", SDL_SCANCODE_6},
    {"Digit7", SDL_SCANCODE_7}, {"Digit8", SDL_SCANCODE_8}, {"Digit9", SDL_SCANCODE_9}, {"Digit0", SDL_SCANCODE_0},
    {"Minus", SDL_SCANCODE_MINUS}, {"Equal", SDL_SCANCODE_EQUALS}, {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB}, {"KeyQ", SDL_SCANCODE_Q}, {"KeyW", SDL_SCANCODE_W}, {"KeyE", SDL_SCANCODE_E},
    {"KeyR", SDL_SCANCODE_R}, {"KeyT", SDL_SCANCODE_T}, {"KeyY", SDL_SCANCODE_Y}, {"KeyU", SDL_SCANCODE_U},
    {"KeyI", SDL_SCANCODE_I}, {"KeyO", SDL_SCANCODE_O}, {"KeyP", SDL_SCANCODE_P},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET}, {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"Backslash", SDL_SCANCODE_BACKSLASH}, {"Backslash", SDL_SCANCODE_NONUSHASH},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK}, {"KeyA", SDL_SCANCODE_A}, {"KeyS", SDL_SCANCODE_S},
    {"KeyD", SDL_SCANCODE_D}, {"KeyF", SDL_SCANCODE_F}, {"KeyG", SDL_SCANCODE_G}, {"KeyH", SDL_SCANCODE_H},
    {"KeyJ", SDL_SCANCODE_J}, {"KeyK", SDL_SCANCODE_K}, {"KeyL", SDL_SCANCODE_L},
    {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Enter", SDL_SCANCODE_RETURN},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT}, {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH}, {"KeyZ", SDL_SCANCODE_Z},
    {"KeyX", SDL_SCANCODE_X}, {"KeyC", SDL_SCANCODE_C}, {"KeyV", SDL_SCANCODE_V}, {"KeyB", SDL_SCANCODE_B},
    {"KeyN", SDL_SCANCODE_N}, {"KeyM", SDL_SCANCODE_M}, {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD}, {"Slash", SDL_SCANCODE_SLASH}, {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"ControlLeft", SDL_SCANCODE_LCTRL}, {"MetaLeft", SDL_SCANCODE_LGUI}, {"OSLeft", SDL_SCANCODE_LGUI},
    {"AltLeft", SDL_SCANCODE_LALT}, {"Space", SDL_SCANCODE_SPACE}, {"AltRight", SDL_SCANCODE_RALT},
    {"MetaRight", SDL_SCANCODE_RGUI}, {"OSRight", SDL_SCANCODE_RGUI}, {"ContextMenu", SDL_SCANCODE_APPLICATION},
    {"ControlRight", SDL_SCANCODE_RCTRL},
    {"Insert", SDL_SCANCODE_INSERT}, {"Home", SDL_SCANCODE_HOME}, {"PageUp", SDL_SCANCODE_PAGEUP},
    {"Delete", SDL_SCANCODE_DELETE}, {"End", SDL_SCANCODE_END}, {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"ArrowUp", SDL_SCANCODE_UP}, {"ArrowLeft", SDL_SCANCODE_LEFT}, {"ArrowDown", SDL_SCANCODE_DOWN},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR}, {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY}, {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"Numpad7", SDL_SCANCODE_KP_7}, {"Numpad8", SDL_SCANCODE_KP_8}, {"Numpad9", SDL_SCANCODE_KP_9},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS}, {"Numpad4", SDL_SCANCODE_KP_4}, {"Numpad5", SDL_SCANCODE_KP_5},
    {"Numpad6", SDL_SCANCODE_KP_6}, {"Numpad1", SDL_SCANCODE_KP_1}, {"Numpad2", SDL_SCANCODE_KP_2},
    {"Numpad3", SDL_SCANCODE_KP_3}, {"NumpadEnter", SDL_SCANCODE_KP_ENTER}, {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
};

// Each position is looked up once by SDL scancode and once by page name, and the two answers must
// be equal. No expected code is written down here, so a change to the desktop's codes has to be
// followed by the page's.
TEST(WebKeymap, EveryKeyPositionSendsTheDesktopsCode) {
    for (const SamePosition& p : POSITIONS) {
        const auto desktop = platform::sdl::pc_key(p.sdl);
        const auto page = pc_key_at_page_code(p.code);
        // Both lookups give an optional, which is empty for an unknown key. The assertions stop
        // the test before an empty one is read, so the first unmapped position hides the ones
        // after it, while unequal codes are reported for every row.
        ASSERT_TRUE(desktop.has_value()) << p.code;
        ASSERT_TRUE(page.has_value()) << p.code << " is not mapped";
        EXPECT_EQ(page->scan_code, desktop->scan_code) << p.code;
        // The scan code alone does not settle the key: on a PC keyboard the main Enter and the
        // keypad's Enter share one and differ only in the extended flag, as do Home and keypad 7.
        EXPECT_EQ(page->extended, desktop->extended) << p.code;
    }
}

// Every position the page names is one the desktop names too (the list
// above covers the whole table), and no name of either is in the table
// twice.
TEST(WebKeymap, TheTableHoldsNothingTheDesktopLacks) {
    // A set folds the repeated names of the list, such as Backslash, into one entry.
    std::set<std::string> listed;
    for (const SamePosition& p : POSITIONS) listed.insert(p.code);
    std::set<std::string> seen;
    std::set<unsigned> seen_usb;
    // The table is walked directly, since a lookup by name gives one answer and could not show a
    // second entry of the same name.
    for (const platform::KeyPosition& k : platform::KEY_POSITIONS) {
        // Entries whose USB number is 0 are left out of the check for doubles, so several of them
        // may stand in the table.
        if (k.usb != 0) {
            EXPECT_TRUE(seen_usb.insert(k.usb).second) << "USB position " << k.usb << " is in the table twice";
        }
        // An entry without a page name has nothing to compare with the list. The skip comes after
        // the USB check, so its USB number is still tested for doubles.
        if (k.page_code.empty()) continue;
        const std::string code(k.page_code);
        EXPECT_TRUE(seen.insert(code).second) << code << " is in the table twice";
        // This proves only that the name is listed. That its code agrees with the desktop's is
        // proved by the test above, which goes through the same list.
        EXPECT_TRUE(listed.count(code) == 1) << code << " has no desktop position to agree with";
    }
}

// Keys a PC keyboard does not have, and the names of keys rather than of
// positions (KeyboardEvent.key), are not passed on.
TEST(WebKeymap, OtherCodesAreNotPassedOn) {
    // "Home " and "home" are near misses of the listed name Home: the match must be exact in
    // length and in case. "7" and "a" are what the keys type, where the positions are called
    // Digit7 and KeyA.
    for (const char* code : {"", "F13", "IntlRo", "IntlYen", "Lang1", "MediaPlayPause", "AudioVolumeUp", "Fn",
                             "Home ", "home", "7", "a", "Unidentified"}) {
        EXPECT_FALSE(pc_key_at_page_code(code).has_value()) << '"' << code << '"';
    }
}

TEST(WebKeymap, ModifierBitsAndButtons) {
    using namespace platform;
    using namespace platform::web;
    struct Case {
        const char* name;
        // A mask of the PAGE_ bits goes in and a mask of the driver's SHIFT_ bits is expected
        // back. The two sets are named separately, so the test does not depend on their values
        // being equal.
        unsigned page;
        std::uint8_t pc;
    };
    // The last row sets all four bits at once, so each bit must be translated by itself and the
    // results joined. A function that only knew the single values would pass the other rows and
    // fail this one.
    const std::vector<Case> cases = {
        {"none", 0, 0},
        {"left Shift", PAGE_SHIFT_LEFT, SHIFT_LEFT},
        {"right Shift", PAGE_SHIFT_RIGHT, SHIFT_RIGHT},
        {"Ctrl", PAGE_CTRL, SHIFT_CTRL},
        {"Alt", PAGE_ALT, SHIFT_ALT},
        {"all", PAGE_SHIFT_LEFT | PAGE_SHIFT_RIGHT | PAGE_CTRL | PAGE_ALT,
         SHIFT_LEFT | SHIFT_RIGHT | SHIFT_CTRL | SHIFT_ALT},
    };
    for (const Case& c : cases) EXPECT_EQ(pc_modifiers(c.page), c.pc) << c.name;
    // MouseEvent.button: 0 left, 1 middle, 2 right, 3 back, 4 forward.
    EXPECT_EQ(driver_button(0), 0);
    // The middle and right buttons change places: the page counts left, middle, right, the driver
    // left, right, middle. So 1 becomes 2, and 2 becomes 1.
    EXPECT_EQ(driver_button(1), 2);
    EXPECT_EQ(driver_button(2), 1);
    // -1 means that the driver has no such button. Back and forward give it, and so does a button
    // number of -1.
    EXPECT_EQ(driver_button(3), -1);
    EXPECT_EQ(driver_button(4), -1);
    EXPECT_EQ(driver_button(-1), -1);
}

}  // namespace
