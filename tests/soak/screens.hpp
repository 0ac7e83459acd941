// Where the program is, for the reliability tests: which screen shows (one
// recogniser per screen, by what the screen reader finds on it), what of it
// is live (from the program's user keys), and the board in cell terms.
#pragma once

#include <array>
#include <optional>

#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "shell/shell.hpp"
#include "support/screen_reader.hpp"

namespace soak {

using reader::cell_centre;
using reader::text_is;

enum class Screen { unknown, title, farewell, failure_report, solo_game, duo_game };
constexpr std::size_t SCREEN_COUNT = 6;  // the values of Screen

inline bool key_live(int n) { return platform::user_key(n).state != platform::TrapState::off; }

struct View {
    Screen screen = Screen::unknown;
    bool dialog = false;  // a Yes/No box is open and its keys are live
    bool prompt = false;  // the continue prompt stands under the board
    bool menu = false;    // the main menu's keys are live
    // Which turn waits (only meaningful on game screens without a box).
    bool keypad_turn = false;
    bool mouse_turn = false;
    // Two-player screens: the first player (left side) plays with the mouse.
    bool first_on_mouse = false;

    bool game() const { return screen == Screen::solo_game || screen == Screen::duo_game; }
};

// ---- One recogniser per screen -----------------------------------------------------

// The frame of both game screens: the first player's label over its panel.
inline bool game_frame_shown() {
    return text_is(3, 5, "FIRST PLAYER") && platform::surface().at(130, 70) == platform::CYAN;
}

// What a screen shows to be told apart, and what is read on it once known.
struct ScreenKind {
    Screen screen;
    const char* name;
    bool (*shown)();
    void (*read)(View&);  // the screen's own parts of the view (may be null)
};

inline void read_game(View& v) {
    v.prompt = reader::prompt_shown();
    v.first_on_mouse = v.screen == Screen::duo_game && text_is(12, 5, "with mouse");
    if (!v.dialog) {
        v.keypad_turn = key_live(15);
        v.mouse_turn = !key_live(15) && key_live(24) && !v.prompt;
    }
}

inline void read_title(View& v) { v.menu = key_live(16) && platform::user_key(16).handler == shell::menu_down; }

// In this order: the first that is shown is the screen.
inline const ScreenKind SCREEN_KINDS_SHOWN[] = {
    {Screen::solo_game, "one-player game", [] { return game_frame_shown() && text_is(3, 67, "COMPUTER"); }, read_game},
    {Screen::duo_game, "two-player game", [] { return game_frame_shown() && text_is(3, 63, "SECOND PLAYER"); },
     read_game},
    {Screen::title, "title", [] { return !game_frame_shown() && text_is(9, 33, "This is  KRUXOLA !"); }, read_title},
    {Screen::farewell, "farewell", [] { return text_is(3, 11, reader::CREDIT); }, nullptr},
    {Screen::failure_report, "failure report", [] { return text_is(2, 1, "Hit any key to return to system"); },
     nullptr},
};

inline const char* screen_name(Screen s) {
    for (const ScreenKind& k : SCREEN_KINDS_SHOWN) {
        if (k.screen == s) return k.name;
    }
    return "unknown screen";
}

inline View look() {
    View v;
    v.dialog = key_live(18) && platform::user_key(18).handler == dialogs::confirm_choice;
    for (const ScreenKind& k : SCREEN_KINDS_SHOWN) {
        if (!k.shown()) continue;
        v.screen = k.screen;
        if (k.read != nullptr) k.read(v);
        break;
    }
    return v;
}

// ---- The board --------------------------------------------------------------------

using Cells = std::array<int, 10>;

inline Cells board_cells() { return game::series().board.cell; }

// Cell index of keypad digit d.
inline int cell_of(int digit) { return game::cell_of_digit(digit); }

inline int count_of(const Cells& c, int mark) {
    int n = 0;
    for (int i = 1; i <= 9; ++i) n += c[static_cast<std::size_t>(i)] == mark;
    return n;
}

inline int marks_of(const Cells& c) { return count_of(c, game::MARK_ONE) + count_of(c, game::MARK_TWO); }

inline int other_mark(int mark) { return mark == game::MARK_ONE ? game::MARK_TWO : game::MARK_ONE; }

// The first completed line in test order, of first_mark before the other mark.
struct Line {
    int mark;
    int line;
};
inline std::optional<Line> completed_line(const Cells& c, int first_mark) {
    for (const int mark : {first_mark, other_mark(first_mark)}) {
        for (int l = 0; l < game::WIN_LINE_COUNT; ++l) {
            bool all = true;
            for (const int i : game::WIN_LINE_CELLS[static_cast<std::size_t>(l)]) {
                all = all && c[static_cast<std::size_t>(i)] == mark;
            }
            if (all) return Line{mark, l};
        }
    }
    return std::nullopt;
}

// Whether one more mark of the kind completes a line.
inline bool can_complete(const Cells& c, int mark) {
    for (const auto& cells : game::WIN_LINE_CELLS) {
        int own = 0, empty = 0;
        for (const int i : cells) {
            own += c[static_cast<std::size_t>(i)] == mark;
            empty += c[static_cast<std::size_t>(i)] == game::EMPTY;
        }
        if (own == 2 && empty == 1) return true;
    }
    return false;
}

inline bool could_complete(const Cells& c) { return can_complete(c, game::MARK_ONE) || can_complete(c, game::MARK_TWO); }

// The mark images as the icons of the screen show them: a cell holding the
// first player's mark must show the cross icon pasted by exclusive-or onto
// a black cell, that is exactly the icon; the other mark the ring icon.
// Pixels of the win stroke (brown, a colour neither icon has) and, while a
// box is open, the pixels under the box are not looked at.  Returns the
// number of pixels that differ.
inline int cell_differences(int digit, int mark, bool cross_is_mark_one, bool box_open) {
    const platform::Surface& s = platform::surface();
    const reader::Point p = reader::paste_point(digit);
    const bool cross = (mark == game::MARK_ONE) == cross_is_mark_one;
    const int ix = cross ? 45 : 530;
    const int iy = 75;
    int differences = 0;
    for (int dy = 0; dy <= 60; ++dy) {
        for (int dx = 0; dx <= 60; ++dx) {
            const int x = p.x + dx;
            const int y = p.y + dy;
            if (box_open && x >= 200 && x <= 440 && y >= 180 && y <= 280) continue;
            const int actual = s.at(x, y);
            if (actual == platform::BROWN) continue;
            const int expected = mark == game::EMPTY ? 0 : s.at(ix + dx, iy + dy);
            differences += actual != expected;
        }
    }
    return differences;
}

}  // namespace soak
