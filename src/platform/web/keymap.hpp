// The page's key positions and buttons in the PC's terms
// (platform/pc_keys.hpp holds the table: KeyboardEvent.code names its USB
// positions).  No browser header, so that the native tests check it too.
#pragma once

#include <cstdint>

#include "platform/pc_keys.hpp"

namespace platform::web {

// The page tells which modifiers are down in these bits; the two Shift keys
// apart, as the PC's shift flags keep them.
constexpr unsigned PAGE_SHIFT_LEFT = 1, PAGE_SHIFT_RIGHT = 2, PAGE_CTRL = 4, PAGE_ALT = 8;

constexpr std::uint8_t pc_modifiers(unsigned page_bits) {
    return platform::pc_modifiers((page_bits & PAGE_SHIFT_LEFT) != 0, (page_bits & PAGE_SHIFT_RIGHT) != 0,
                                  (page_bits & PAGE_CTRL) != 0, (page_bits & PAGE_ALT) != 0);
}

// MouseEvent.button numbers 0 left, 1 middle, 2 right, then back and
// forward: platform::driver_button takes it as it is.

}  // namespace platform::web
