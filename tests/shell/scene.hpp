// Helpers for scenario tests of the title screen, the main menu and the
// Yes/No box: where the frames are and what the screen shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.hpp"
#include "support/sim.hpp"

namespace scene {

// The corners of a one-pixel outline.
struct Outline {
    int left, top, right, bottom;
};

constexpr std::array<Outline, 4> MENU_FRAMES = {{
    {250, 172, 400, 192},
    {250, 204, 400, 224},
    {250, 236, 400, 256},
    {250, 268, 400, 288},
}};
constexpr Outline YES_FRAME = {250, 235, 315, 259};
constexpr Outline NO_FRAME = {320, 235, 385, 259};

// A point well inside each menu item's press area and each button.
constexpr std::array<std::array<int, 2>, 4> ITEM_POINTS = {{{325, 182}, {325, 214}, {325, 246}, {325, 278}}};
constexpr int YES_X = 282, YES_Y = 247;
constexpr int NO_X = 352, NO_Y = 247;

// Every pixel of the outline has the colour.
inline bool outline_in(const sim::Sim& sim, const Outline& o, int colour) {
    for (int x = o.left; x <= o.right; ++x) {
        if (sim.pixel(x, o.top) != colour || sim.pixel(x, o.bottom) != colour) return false;
    }
    for (int y = o.top; y <= o.bottom; ++y) {
        if (sim.pixel(o.left, y) != colour || sim.pixel(o.right, y) != colour) return false;
    }
    return true;
}

// The menu items whose highlight frame is on the screen, in light red, in
// ascending order; an item whose outline is black counts as unframed, and
// anything else (a half-erased frame) as a broken screen, reported as -1.
inline std::vector<int> framed_items(const sim::Sim& sim) {
    std::vector<int> items;
    for (int i = 0; i < 4; ++i) {
        const Outline& o = MENU_FRAMES[static_cast<std::size_t>(i)];
        if (outline_in(sim, o, platform::LIGHT_RED)) {
            items.push_back(i + 1);
        } else if (!outline_in(sim, o, platform::BLACK)) {
            items.push_back(-1);
        }
    }
    return items;
}

// The title screen with its menu is showing (the panel's title and the four
// items are there, no box covers them).
inline bool menu_showing(const sim::Sim& sim) {
    return sim.text_at(9, 33, 18) == "This is  KRUXOLA !" && sim.text_at(12, 34, 15) == "ONE PLAYER MODE" &&
           sim.text_at(14, 34, 15) == "TWO PLAYER MODE" && sim.text_at(16, 34, 13) == "CONTROL SETUP" &&
           sim.text_at(18, 34, 9) == "EXIT GAME";
}

// Which button of an open box is framed.
enum class Box { closed, yes_framed, no_framed, broken };

inline Box box_state(const sim::Sim& sim, const std::string& title) {
    if (sim.text_at(13, 34, 15) != title || sim.text_at(16, 35, 3) != "Yes" || sim.text_at(16, 44, 2) != "No") {
        return Box::closed;
    }
    const bool yes = outline_in(sim, YES_FRAME, platform::CYAN);
    const bool no = outline_in(sim, NO_FRAME, platform::CYAN);
    const bool yes_black = outline_in(sim, YES_FRAME, platform::BLACK);
    const bool no_black = outline_in(sim, NO_FRAME, platform::BLACK);
    if (yes && no_black) return Box::yes_framed;
    if (no && yes_black) return Box::no_framed;
    return Box::broken;
}

inline const std::string EXIT_TITLE = "  EXIT GAME ?  ";
inline const std::string GIVE_UP_TITLE = "   GIVE UP  ?  ";

inline const std::string CREDIT = "This game is programed by Drelvanosky.";

// The row holding text at column 1, 0 when none does.
inline int row_with(const sim::Sim& sim, const std::string& text) {
    for (int row = 1; row <= platform::TEXT_ROWS; ++row) {
        if (sim.text_at(row, 1, static_cast<int>(text.size())) == text) return row;
    }
    return 0;
}

inline bool row_blank(const sim::Sim& sim, int row) {
    return sim.text_at(row, 1, platform::TEXT_COLUMNS) == std::string(platform::TEXT_COLUMNS, ' ');
}

// ---- Scripted input ----------------------------------------------------------

// One thing the player does.  Unless `together` is set, the program runs
// until it waits again before the next action; actions marked together
// arrive at the same moment as the one after them.
struct Act {
    enum Kind { down, up, left, right, enter, esc, space, keypad, click, right_click, key } kind;
    int x = 0;  // click position; keypad digit; scan code for key
    int y = 0;
    std::uint8_t modifiers = 0;
    bool extended = false;
    bool together = false;
};

inline Act down() { return {Act::down}; }
inline Act up() { return {Act::up}; }
inline Act left() { return {Act::left}; }
inline Act right() { return {Act::right}; }
inline Act enter() { return {Act::enter}; }
inline Act esc() { return {Act::esc}; }
inline Act space() { return {Act::space}; }
inline Act keypad(int digit) { return {Act::keypad, digit}; }
inline Act click(int x, int y) { return {Act::click, x, y}; }
inline Act right_click(int x, int y) { return {Act::right_click, x, y}; }
inline Act key(std::uint8_t scan, bool extended = false, std::uint8_t modifiers = 0) {
    Act a{Act::key, scan};
    a.extended = extended;
    a.modifiers = modifiers;
    return a;
}
inline Act together(Act a) {
    a.together = true;
    return a;
}

inline void play(sim::Sim& sim, const std::vector<Act>& acts) {
    for (const Act& a : acts) {
        switch (a.kind) {
            case Act::down: sim.grey_down(); break;
            case Act::up: sim.grey_up(); break;
            case Act::left: sim.grey_left(); break;
            case Act::right: sim.grey_right(); break;
            case Act::enter: sim.enter(); break;
            case Act::esc: sim.esc(); break;
            case Act::space: sim.space(); break;
            case Act::keypad: sim.keypad(a.x); break;
            case Act::click: sim.click(a.x, a.y); break;
            case Act::right_click: sim.click(a.x, a.y, 1); break;
            case Act::key: sim.key(static_cast<std::uint8_t>(a.x), a.extended, a.modifiers); break;
        }
        if (!a.together) sim.settle();
    }
    sim.settle();
}

}  // namespace scene
