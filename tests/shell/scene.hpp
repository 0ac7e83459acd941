// Helpers for scenario tests of the title screen, the main menu and the
// Yes/No box: where the frames are and what the screen shows (read with the
// one screen reader), and the points a press aims at.
#pragma once

#include <array>
#include <string>

#include "support/screen_reader.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

namespace scene {

using reader::Box;
using reader::box_state;
using reader::framed_items;
using reader::MENU_FRAMES;
using reader::NO_FRAME;
using reader::Outline;
using reader::outline_in;
using reader::row_blank;
using reader::row_with;
using reader::YES_FRAME;
using script::play;

// A point well inside each menu item's press area and each button.
constexpr std::array<std::array<int, 2>, 4> ITEM_POINTS = {{{325, 182}, {325, 214}, {325, 246}, {325, 278}}};
constexpr int YES_X = 282, YES_Y = 247;
constexpr int NO_X = 352, NO_Y = 247;

// "click X Y" on a menu item and on the two buttons.
inline std::string click_item(int item) {
    const auto& p = ITEM_POINTS[static_cast<std::size_t>(item - 1)];
    return "click " + script::at(p[0], p[1]);
}
inline const std::string CLICK_YES = "click " + script::at(YES_X, YES_Y);
inline const std::string CLICK_NO = "click " + script::at(NO_X, NO_Y);

// The title screen with its menu is showing (the panel's title and the four
// items are there, no box covers them).
inline bool menu_showing(const sim::Sim& sim) {
    return sim.text_at(9, 33, 18) == "This is  KRUXOLA !" && sim.text_at(12, 34, 15) == "ONE PLAYER MODE" &&
           sim.text_at(14, 34, 15) == "TWO PLAYER MODE" && sim.text_at(16, 34, 13) == "CONTROL SETUP" &&
           sim.text_at(18, 34, 9) == "EXIT GAME";
}

inline const std::string EXIT_TITLE{reader::EXIT_TITLE};
inline const std::string GIVE_UP_TITLE{reader::GIVE_UP_TITLE};
inline const std::string CREDIT{reader::CREDIT};

}  // namespace scene
