// What the reliability tests share: a host that checks the whole program at
// every wait, readers of the screen that need no program state, the memory
// figures, a hang detector and the environment settings of the long runs.
//
// The checking host sits between the program and the headless host of a
// Sim.  Every time the program waits (idle or for a pause) it looks at the
// board, the screen, the scores and the stack, and compares them with what
// it saw at the previous wait.  The first thing that is wrong is kept and
// the program is stopped right there, so that the test can report the seed
// and the step that led to it.
#pragma once

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "shell/shell.hpp"
#include "solo/solo.hpp"
#include "support/png.hpp"
#include "support/sim.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define KRUXOLA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRUXOLA_SOAK_ASAN 1
#endif
#endif
#if defined(KRUXOLA_SOAK_ASAN)
// The sanitizer runtime's own count of bytes allocated (its header is not
// installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace soak {

// ---- Settings of the test, from the environment --------------------------------

inline long env_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && value >= 0 ? value : fallback;
}

inline bool env_set(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0';
}

// ---- Memory figures ----------------------------------------------------------------

// Bytes of heap in use.  Under AddressSanitizer malloc is its own, and the
// C library's figures would stand still.
inline std::size_t heap_bytes() {
#if defined(KRUXOLA_SOAK_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    return sim::heap_in_use();
#endif
}

// Resident memory of the process.
inline std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages_total = 0, pages_resident = 0;
    statm >> pages_total >> pages_resident;
    return pages_resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The heap in use less what the Sim's own tone log has taken: that log grows
// by design with every won game and is not the program's.
inline std::size_t program_heap(const sim::Sim& s) {
    const std::size_t log = s.tones().capacity() * sizeof(sim::ToneRecord);
    const std::size_t heap = heap_bytes();
    return heap > log ? heap - log : 0;
}

// ---- Reading the screen ------------------------------------------------------------

// Whether the text cell shows the glyph of code ch (any colour on black).
inline bool glyph_at(int row, int column, unsigned char ch) {
    const platform::Surface& s = platform::surface();
    const int x0 = (column - 1) * platform::CELL_WIDTH;
    const int y0 = (row - 1) * platform::CELL_HEIGHT;
    for (int r = 0; r < platform::CELL_HEIGHT; ++r) {
        const std::uint8_t bits = platform::FONT_8X16[ch][r];
        for (int b = 0; b < platform::CELL_WIDTH; ++b) {
            const bool on = s.at(x0 + b, y0 + r) != 0;
            if (on != (((bits >> (7 - b)) & 1) != 0)) return false;
        }
    }
    return true;
}

// Whether the cell shows the glyph exactly: its pixels in colour, the rest black.
inline bool glyph_in_colour(int row, int column, unsigned char ch, int colour) {
    const platform::Surface& s = platform::surface();
    const int x0 = (column - 1) * platform::CELL_WIDTH;
    const int y0 = (row - 1) * platform::CELL_HEIGHT;
    for (int r = 0; r < platform::CELL_HEIGHT; ++r) {
        const std::uint8_t bits = platform::FONT_8X16[ch][r];
        for (int b = 0; b < platform::CELL_WIDTH; ++b) {
            const int want = ((bits >> (7 - b)) & 1) != 0 ? colour : 0;
            if (s.at(x0 + b, y0 + r) != want) return false;
        }
    }
    return true;
}

inline bool text_is(int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (column + static_cast<int>(i) > platform::TEXT_COLUMNS) return false;
        if (!glyph_at(row, column + static_cast<int>(i), static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// The character of one cell among those a score line is made of, '?' for any other.
inline char score_char_at(int row, int column) {
    for (const char c : std::string_view(" 0123456789:-")) {
        if (glyph_at(row, column, static_cast<unsigned char>(c))) return c;
    }
    return '?';
}

// The two numbers of the score line from row 3, column 36, when it reads
// as one: blank or sign, digits, blank, colon, blank or sign, digits, blank.
inline std::optional<std::pair<long, long>> score_line_on_screen() {
    std::string text;
    for (int c = 36; c <= 60; ++c) text += score_char_at(3, c);
    std::size_t i = 0;
    auto number = [&](long& out) {
        bool negative = false;
        if (i < text.size() && (text[i] == ' ' || text[i] == '-')) negative = text[i++] == '-';
        const std::size_t from = i;
        long v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
        if (i == from || i >= text.size() || text[i] != ' ') return false;
        ++i;
        out = negative ? -v : v;
        return true;
    };
    long one = 0, two = 0;
    if (!number(one)) return std::nullopt;
    if (i >= text.size() || text[i] != ':') return std::nullopt;
    ++i;
    if (!number(two)) return std::nullopt;
    return std::make_pair(one, two);
}

// ---- Where the program is ----------------------------------------------------------

enum class Screen { unknown, title, farewell, failure_report, solo_game, duo_game };

inline const char* screen_name(Screen s) {
    switch (s) {
        case Screen::title: return "title";
        case Screen::farewell: return "farewell";
        case Screen::failure_report: return "failure report";
        case Screen::solo_game: return "one-player game";
        case Screen::duo_game: return "two-player game";
        case Screen::unknown: break;
    }
    return "unknown screen";
}

inline bool key_live(int n) { return platform::user_key(n).state != platform::TrapState::off; }

inline const std::string_view PROMPT = "PRESS SPACE BAR TO CONTINUE . . .";
inline const std::string_view CREDIT = "This game is programed by Drelvanosky.";
inline const std::string_view GIVE_UP_TITLE = "   GIVE UP  ?  ";
inline const std::string_view EXIT_TITLE = "  EXIT GAME ?  ";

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
};

inline View look() {
    View v;
    if (text_is(3, 5, "FIRST PLAYER") && platform::surface().at(130, 70) == platform::CYAN) {
        if (text_is(3, 67, "COMPUTER")) v.screen = Screen::solo_game;
        if (text_is(3, 63, "SECOND PLAYER")) v.screen = Screen::duo_game;
    } else if (text_is(9, 33, "This is  KRUXOLA !")) {
        v.screen = Screen::title;
    } else if (text_is(3, 11, CREDIT)) {
        v.screen = Screen::farewell;
    } else if (text_is(2, 1, "Hit any key to return to system")) {
        v.screen = Screen::failure_report;
    }
    const dialogs::ConfirmChoice confirm = dialogs::dialog_state().confirm;
    v.dialog = confirm != nullptr && key_live(18) && platform::user_key(18).handler == confirm;
    v.menu = key_live(16) && platform::user_key(16).handler == shell::menu_down;
    const bool game = v.screen == Screen::solo_game || v.screen == Screen::duo_game;
    if (game) {
        v.prompt = text_is(28, 5, PROMPT);
        v.first_on_mouse = v.screen == Screen::duo_game && text_is(12, 5, "with mouse");
        if (!v.dialog) {
            v.keypad_turn = key_live(15);
            v.mouse_turn = !key_live(15) && key_live(24) && !v.prompt;
        }
    }
    return v;
}

// ---- The board --------------------------------------------------------------------

using Cells = std::array<int, 10>;

inline Cells board_cells() { return game::series().board.cell; }

// Cell index of keypad digit d: column 0..2 from the left, row 0..2 from the top.
inline int cell_of(int digit) {
    const int row = (9 - digit) / 3;
    const int column = (digit - 1) % 3;
    return 3 * column + row + 1;
}

inline int count_of(const Cells& c, int mark) {
    int n = 0;
    for (int i = 1; i <= 9; ++i) n += c[static_cast<std::size_t>(i)] == mark;
    return n;
}

inline int marks_of(const Cells& c) { return count_of(c, game::MARK_ONE) + count_of(c, game::MARK_TWO); }

// The first completed line in test order, of first_mark before the other mark.
struct Line {
    int mark;
    int line;
};
inline std::optional<Line> completed_line(const Cells& c, int first_mark) {
    const int second = first_mark == game::MARK_ONE ? game::MARK_TWO : game::MARK_ONE;
    for (const int mark : {first_mark, second}) {
        for (int l = 0; l < game::WIN_LINE_COUNT; ++l) {
            const auto& cells = game::WIN_LINE_CELLS[static_cast<std::size_t>(l)];
            bool all = true;
            for (const int i : cells) all = all && c[static_cast<std::size_t>(i)] == mark;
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

// Top-left corner of the 61 x 61 mark image in the cell of keypad digit d.
inline std::pair<int, int> paste_point(int digit) {
    const int c = cell_of(digit);
    return {160 + 120 * ((c - 1) / 3), 100 + 120 * ((c - 1) % 3)};
}

// Centre of the cell of keypad digit d.
inline std::pair<int, int> cell_centre(int digit) {
    const auto [x, y] = paste_point(digit);
    return {x + 30, y + 30};
}

// Two points on the centre line of each win stroke, outside every mark image.
constexpr std::array<std::array<int, 4>, 8> STROKE_PROBES = {{
    {150, 130, 470, 130},
    {150, 250, 470, 250},
    {150, 370, 470, 370},
    {190, 90, 190, 410},
    {310, 90, 310, 410},
    {430, 90, 430, 410},
    {150, 90, 470, 410},
    {150, 410, 470, 90},
}};

inline bool stroke_drawn(int line) {
    const auto& p = STROKE_PROBES[static_cast<std::size_t>(line)];
    const platform::Surface& s = platform::surface();
    return s.at(p[0], p[1]) == platform::BROWN && s.at(p[2], p[3]) == platform::BROWN;
}

// Which side's turn arrow is drawn: bit 1 left, bit 2 right.
inline int arrows_drawn() {
    const platform::Surface& s = platform::surface();
    const bool left = s.at(75, 250) == platform::LIGHT_GREEN && s.at(75, 225) == platform::LIGHT_GREEN;
    const bool right = s.at(555, 245) == platform::LIGHT_GREEN && s.at(555, 235) == platform::LIGHT_GREEN;
    return (left ? 1 : 0) | (right ? 2 : 0);
}

// Whether every pixel of the one-pixel outline has the colour.
inline bool outline_in(int left, int top, int right, int bottom, int colour) {
    const platform::Surface& s = platform::surface();
    for (int x = left; x <= right; ++x) {
        if (s.at(x, top) != colour || s.at(x, bottom) != colour) return false;
    }
    for (int y = top; y <= bottom; ++y) {
        if (s.at(left, y) != colour || s.at(right, y) != colour) return false;
    }
    return true;
}

// The mark images as the icons of the screen show them: a cell holding the
// first player's mark must show the cross icon pasted by exclusive-or onto
// a black cell, that is exactly the icon; the other mark the ring icon.
// Pixels of the win stroke (brown, a colour neither icon has) and, while a
// box is open, the pixels under the box are not looked at.  Returns the
// number of pixels that differ.
inline int cell_differences(int digit, int mark, bool cross_is_mark_one, bool box_open) {
    const platform::Surface& s = platform::surface();
    const auto [px, py] = paste_point(digit);
    const bool cross = (mark == game::MARK_ONE) == cross_is_mark_one;
    const int ix = cross ? 45 : 530;
    const int iy = 75;
    int differences = 0;
    for (int dy = 0; dy <= 60; ++dy) {
        for (int dx = 0; dx <= 60; ++dx) {
            const int x = px + dx;
            const int y = py + dy;
            if (box_open && x >= 200 && x <= 440 && y >= 180 && y <= 280) continue;
            const int actual = s.at(x, y);
            if (actual == platform::BROWN) continue;
            const int expected = mark == game::EMPTY ? 0 : s.at(ix + dx, iy + dy);
            differences += actual != expected;
        }
    }
    return differences;
}

// ---- The checks at every wait ---------------------------------------------------------

// What one wait saw, for comparing with the next.
struct Seen {
    bool valid = false;
    Screen screen = Screen::unknown;
    Cells cells{};
    int score_one = 0;
    int score_two = 0;
    bool finished = false;  // a completed line or a full board
    bool dialog = false;
    int first_mark = game::MARK_ONE;
};

struct Figures {
    std::uint64_t waits = 0;
    std::uint64_t idle_waits = 0;
    std::uint64_t checks = 0;  // single invariant evaluations
    std::size_t max_stack = 0;
    int max_frames = 0;
    int kinds_of_wait = 0;
    std::uint64_t games_finished = 0;  // prompts seen appearing
};

// A status no path of the program ends with: the checker stopped it.
constexpr int STOPPED_BY_CHECKER = 86;

class Checker {
public:
    // Everything found wrong so far (only the first is kept).
    const std::string& violation() const { return violation_; }
    bool failed() const { return !violation_.empty(); }
    const Figures& figures() const { return figures_; }

    // A new program run starts: nothing seen yet on this run.
    void new_run() {
        seen_ = Seen{};
        tones_ = 0;
        wins_ = 0;
        waits_since_settle_ = 0;
        last_prompt_ = false;
    }
    // Called on the test thread before each settle (the game thread waits then).
    void settling() { waits_since_settle_ = 0; }

    // A test has put marks on the board behind the program's back, for the
    // program to draw when it next builds its screen: the next waits (until
    // then) see a screen that cannot show them yet.
    void board_set_by_test(int waits_to_skip) {
        skip_state_waits_ = waits_to_skip;
        seen_ = Seen{};
    }

    // A tone starts: 870 Hz for 3 ticks, then 570 Hz for 2 ticks when the
    // first has ended, never together.
    void at_tone(int frequency_hz, platform::Millis duration, platform::Millis now) {
        const bool first = tones_ % 2 == 0;
        const int want_hz = first ? 870 : 570;
        const platform::Millis want_ms = first ? 165 : 110;
        expect(frequency_hz == want_hz && duration == want_ms, "a tone other than the two of a won game");
        if (!first) expect(now >= last_tone_start_ + 165, "the second tone started before the first ended");
        last_tone_start_ = now;
        ++tones_;
    }

    // The stack depth of the wait just seen, and how many distinct call
    // chains have waited so far.
    std::size_t last_stack() const { return last_stack_; }

    void at_wait(bool idle) {
        ++figures_.waits;
        if (idle) ++figures_.idle_waits;
        if (failed()) stop();
        // A program that never settles would keep the test waiting for ever;
        // a hundred thousand waits without new input is no game.
        if (++waits_since_settle_ > 100000) fail("the program keeps waiting without coming to rest");
        const View v = look();
        check_stack(v, idle);
        if (skip_state_waits_ > 0) {
            --skip_state_waits_;
        } else {
            check_state(v, idle);
        }
        if (failed()) stop();
    }

private:
    struct Kind {
        std::uint64_t hash = 0;
        std::size_t depth = 0;
    };
    static constexpr std::size_t KIND_SLOTS = 4096;
    static constexpr int MAX_FRAMES = 64;
    static constexpr std::size_t MAX_STACK = 512 * 1024;

    Figures figures_;
    std::string violation_;
    Seen seen_;
    std::uint64_t waits_since_settle_ = 0;
    int skip_state_waits_ = 0;
    long tones_ = 0;
    long wins_ = 0;
    platform::Millis last_tone_start_ = 0;
    bool last_prompt_ = false;
    std::size_t last_stack_ = 0;
    std::array<Kind, KIND_SLOTS> kinds_{};
    pthread_t stack_thread_{};
    bool stack_known_ = false;
    const char* stack_top_ = nullptr;

    [[noreturn]] static void stop() { throw platform::ProgramEnd{STOPPED_BY_CHECKER}; }

    void fail(const std::string& what) {
        if (!violation_.empty()) return;
        violation_ = what + context();
        // KRUXOLA_SOAK_PNG names a file for the screen the fault was found on.
        if (const char* png = std::getenv("KRUXOLA_SOAK_PNG"); png != nullptr && *png != '\0') {
            sim::write_png(png, platform::surface());
        }
    }

    // What the wait that found a fault saw, and what the one before it saw.
    std::string context() const {
        const View v = look();
        std::string out = std::string("\n  at a wait on the ") + screen_name(v.screen) + (v.dialog ? ", box open" : "") +
                          (v.prompt ? ", prompt shown" : "") + (v.keypad_turn ? ", keypad turn" : "") +
                          (v.mouse_turn ? ", mouse turn" : "") + "; board now " + picture(board_cells()) +
                          ", scores " + std::to_string(game::series().score_one) + ":" +
                          std::to_string(game::series().score_two) + ", move count " +
                          std::to_string(game::series().move_count);
        if (seen_.valid) {
            out += std::string("\n  the wait before: ") + screen_name(seen_.screen) + (seen_.dialog ? ", box open" : "") +
                   (seen_.finished ? ", game finished" : "") + "; board " + picture(seen_.cells) + ", scores " +
                   std::to_string(seen_.score_one) + ":" + std::to_string(seen_.score_two);
        }
        return out;
    }

    // The board as it looks: top row first, X for MARK_ONE, O for MARK_TWO.
    static std::string picture(const Cells& c) {
        std::string out;
        for (int row = 0; row < 3; ++row) {
            if (row > 0) out += '/';
            for (int column = 0; column < 3; ++column) {
                const int m = c[static_cast<std::size_t>(3 * column + row + 1)];
                out += m == game::MARK_ONE ? 'X' : m == game::MARK_TWO ? 'O' : '.';
            }
        }
        return out;
    }

    void expect(bool holds, const char* what) {
        ++figures_.checks;
        if (!holds) fail(what);
    }

    // A screen waits at one stack depth however it was reached and however
    // long the program has run: frames that piled up would make the same
    // kind of wait deeper, repeat the same call in its chain, or grow the
    // chain without end.  The kind of a wait is the innermost part of its
    // call chain, the nesting of key handlers and where the game stands.
    void check_stack(const View& v, bool idle) {
        const pthread_t self = pthread_self();
        if (!stack_known_ || !pthread_equal(self, stack_thread_)) {
            pthread_attr_t attr;
            void* addr = nullptr;
            std::size_t size = 0;
            if (pthread_getattr_np(self, &attr) == 0) {
                pthread_attr_getstack(&attr, &addr, &size);
                pthread_attr_destroy(&attr);
            }
            stack_top_ = static_cast<const char*>(addr) + size;
            stack_thread_ = self;
            stack_known_ = true;
        }
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        const std::size_t depth = static_cast<std::size_t>(stack_top_ - here);
        last_stack_ = depth;
        if (depth > figures_.max_stack) figures_.max_stack = depth;
        expect(depth <= MAX_STACK, "the stack is deeper than any screen needs");

        std::array<void*, MAX_FRAMES + 1> frames{};
        const int n = ::backtrace(frames.data(), MAX_FRAMES + 1);
        if (n > figures_.max_frames) figures_.max_frames = n;
        expect(n <= MAX_FRAMES, "the call chain of a wait keeps growing");

        // Handlers nest at most a few deep; no other call repeats.
        int most_repeated = 0;
        for (int i = 0; i < n; ++i) {
            int same = 0;
            for (int j = 0; j < n; ++j) same += frames[static_cast<std::size_t>(j)] == frames[static_cast<std::size_t>(i)];
            most_repeated = std::max(most_repeated, same);
        }
        expect(most_repeated <= 3, "the same call repeats in the chain of a wait: frames pile up");

        std::uint64_t hash = 1469598103934665603ULL;
        auto mix = [&hash](std::uint64_t value) {
            hash ^= value;
            hash *= 1099511628211ULL;
        };
        for (int i = 0; i < std::min(n, 8); ++i) mix(reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)]));
        mix(static_cast<std::uint64_t>(platform::handler_depth()));
        mix(static_cast<std::uint64_t>(v.screen));
        mix((v.dialog ? 1u : 0u) | (v.prompt ? 2u : 0u) | (v.keypad_turn ? 4u : 0u) | (v.mouse_turn ? 8u : 0u) |
            (v.menu ? 16u : 0u) | (idle ? 32u : 0u) | (solo::solo_state().solo_mouse_flag ? 64u : 0u));
        for (const char c : duo::duo_state().turn_record) mix(static_cast<unsigned char>(c));
        hash |= 1;  // 0 marks a free slot
        std::size_t slot = hash % KIND_SLOTS;
        for (std::size_t probe = 0; probe < KIND_SLOTS; ++probe, slot = (slot + 1) % KIND_SLOTS) {
            Kind& k = kinds_[slot];
            if (k.hash == hash) {
                expect(k.depth == depth, "the same kind of wait at another stack depth");
                return;
            }
            if (k.hash == 0) {
                k = Kind{hash, depth};
                ++figures_.kinds_of_wait;
                return;
            }
        }
        fail("ever new kinds of wait: the call chains keep changing");
    }

    void check_state(const View& v, bool idle) {
        const Cells cells = board_cells();
        const game::Series& series = game::series();
        const bool game_screen = v.screen == Screen::solo_game || v.screen == Screen::duo_game;

        expect(v.screen != Screen::unknown, "the program waits on a screen that is none of its own");
        for (int i = 1; i <= 9; ++i) {
            const int m = cells[static_cast<std::size_t>(i)];
            expect(m == game::EMPTY || m == game::MARK_ONE || m == game::MARK_TWO, "a cell holds no mark value");
        }
        expect(platform::pointer_counter() >= -4 && platform::pointer_counter() <= 0,
               "the mouse pointer's hide and show calls do not pair up");

        // The first player's mark: crosses are always the first player's.
        const int first_mark = v.first_on_mouse ? game::MARK_TWO : game::MARK_ONE;
        const auto line = completed_line(cells, first_mark);
        const bool finished = line.has_value() || marks_of(cells) == 9;

        if (v.screen == Screen::title) {
            expect(marks_of(cells) == 0, "the title screen with marks on the board");
            expect(series.score_one == 0 && series.score_two == 0, "the title screen with a score that is not 0");
            if (!v.dialog) {
                int framed = 0, framed_item = 0;
                for (int item = 1; item <= 4; ++item) {
                    const int top = 172 + 32 * (item - 1);
                    if (outline_in(250, top, 400, top + 20, platform::LIGHT_RED)) {
                        ++framed;
                        framed_item = item;
                    } else {
                        expect(outline_in(250, top, 400, top + 20, platform::BLACK), "a menu frame half drawn");
                    }
                }
                expect(framed == 1, "not exactly one menu item framed");
                if (v.menu) expect(framed_item == shell::shell_state().selected_item, "the frame is not around the selected item");
            }
        }

        if (v.dialog) check_box(v);

        if (game_screen) {
            const bool cross_is_mark_one = first_mark == game::MARK_ONE;
            for (int d = 1; d <= 9; ++d) {
                const int m = cells[static_cast<std::size_t>(cell_of(d))];
                expect(cell_differences(d, m, cross_is_mark_one, v.dialog) == 0,
                       "a cell of the screen does not show the mark the board holds");
            }
            const int arrows = arrows_drawn();
            expect(arrows != 3, "two turn arrows at once");

            int strokes = 0;
            for (int l = 0; l < game::WIN_LINE_COUNT; ++l) {
                if (!stroke_drawn(l)) continue;
                ++strokes;
                expect(line.has_value() && line->line == l, "a win stroke over a line that is not the completed one");
            }
            expect(strokes <= 1, "more than one win stroke");

            const int ones = count_of(cells, game::MARK_ONE);
            const int twos = count_of(cells, game::MARK_TWO);
            if (v.screen == Screen::solo_game) {
                // The human opens every game and the computer only answers.
                expect(ones == twos || ones == twos + 1, "crosses and rings out of step in a one-player game");
                if (v.prompt) {
                    expect(series.move_count == 0, "the move count is not 0 at the continue prompt");
                } else {
                    expect(series.move_count == marks_of(cells), "the move count is not the number of marks");
                }
            } else {
                expect(ones - twos <= 1 && twos - ones <= 1, "one player moved twice in a row");
            }

            if (idle) {
                expect(finished == v.prompt, finished ? "a finished game without the continue prompt"
                                                      : "the continue prompt over a game that goes on");
                if (line) expect(stroke_drawn(line->line), "a completed line without its stroke");
                const auto shown = score_line_on_screen();
                expect(shown && shown->first == series.score_one && shown->second == series.score_two,
                       "the score line does not show the scores");
                if (v.keypad_turn || v.mouse_turn) {
                    int side = 1;  // the left side moves
                    if (v.screen == Screen::duo_game) {
                        const bool keypad_left = !v.first_on_mouse;
                        side = (v.keypad_turn == keypad_left) ? 1 : 2;
                    }
                    expect(arrows == side, "the turn arrow is not on the side of the player to move");
                }
                if (v.mouse_turn || v.screen == Screen::duo_game) {
                    expect(platform::pointer_shown(), "the mouse pointer is hidden while the mouse may move");
                }
                if (v.prompt && !last_prompt_) ++figures_.games_finished;
            }
        }
        if (idle) last_prompt_ = game_screen && v.prompt;

        // Which keys each screen hears.
        auto live = [](int from, int to) {
            for (int n = from; n <= to; ++n) {
                if (!key_live(n)) return false;
            }
            return true;
        };
        auto off = [](int from, int to) {
            for (int n = from; n <= to; ++n) {
                if (key_live(n)) return false;
            }
            return true;
        };
        if (v.dialog) {
            expect(live(16, 18) && off(15, 15) && off(19, 24), "an open box hears keys other than its own three");
        } else if (v.screen == Screen::title && idle) {
            expect(v.menu && live(16, 18) && off(15, 15) && off(19, 24), "the menu hears keys other than its own three");
        }
        if (game_screen && !v.dialog) {
            if (!idle) {
                // Pauses, the announcement and the tones: no move can be made.
                expect(off(15, 23), "a keypad digit is live while the program is busy with a move");
                if (v.screen == Screen::solo_game) expect(!key_live(24), "Esc is live during the computer's turn");
            }
            if (idle && v.prompt) {
                expect(off(15, 23), "a keypad digit is live at the continue prompt");
                if (v.screen == Screen::solo_game) expect(!key_live(24), "Esc is live at the one-player continue prompt");
            }
            if (idle && v.screen == Screen::solo_game && v.keypad_turn) {
                expect(live(15, 24), "a game key is off in the keypad turn");
                expect(!platform::pointer_shown(), "the mouse pointer is shown in keypad play");
            }
        }
        if (!idle && game_screen) expect(!v.dialog, "the program is busy while a box is open");


        if (idle && ((v.menu && v.screen == Screen::title) || v.dialog)) expect(platform::pointer_shown(), "the mouse pointer is hidden on a screen that takes clicks");
        if (v.screen == Screen::farewell) {
            for (int n = platform::FIRST_USER_KEY; n <= platform::LAST_USER_KEY; ++n) {
                expect(!key_live(n), "a user key is live on the farewell screen");
            }
            if (idle) expect(!platform::pointer_shown(), "the mouse pointer on the farewell screen");
        }

        // Against the previous wait.
        if (seen_.valid) {
            const bool was_game = seen_.screen == Screen::solo_game || seen_.screen == Screen::duo_game;
            // A board is cleared only after its game ended (the prompt, or a
            // box opened from it), or on the way back to the title screen (a
            // box again).  A game may also end and be cleared with no wait
            // in between, when keys typed ahead end the prompt at once: then
            // the old board was one or two moves from its end, and the new
            // one holds no more than those two moves.
            const int grew = (series.score_one - seen_.score_one) + (series.score_two - seen_.score_two);
            if (grew > 0 && series.score_one >= seen_.score_one && series.score_two >= seen_.score_two) wins_ += grew;
            const bool could_end = marks_of(seen_.cells) >= 7 || could_complete(seen_.cells);
            const bool clear_allowed = seen_.finished || seen_.dialog || !was_game ||
                                       (marks_of(cells) <= 2 && (grew == 1 || could_end));
            int gained = 0;
            for (int i = 1; i <= 9; ++i) {
                const int before = seen_.cells[static_cast<std::size_t>(i)];
                const int now = cells[static_cast<std::size_t>(i)];
                if (before != game::EMPTY && now != before) {
                    expect(clear_allowed, "a mark left its cell while the game was going on");
                }
                if (before == game::EMPTY && now != game::EMPTY) ++gained;
            }
            expect(gained <= 2, "more than one move of each side between two waits");

            const int fell_one = seen_.score_one - series.score_one;
            const int fell_two = seen_.score_two - series.score_two;
            if (fell_one > 0 || fell_two > 0) {
                expect(v.screen == Screen::title && series.score_one == 0 && series.score_two == 0,
                       "a score fell within a series");
            } else {
                expect(grew <= 1, "a score grew by more than one game");
                if (grew == 1) {
                    // The line that scored is on the board now, or was at
                    // the wait before, or (cleared at once by keys typed
                    // ahead) was one move from complete then.
                    auto scored = line;
                    int owner_first = first_mark;
                    if (!scored) {
                        scored = completed_line(seen_.cells, seen_.first_mark);
                        owner_first = seen_.first_mark;
                    }
                    if (scored) {
                        const bool first = scored->mark == owner_first;
                        expect(first ? series.score_one == seen_.score_one + 1 : series.score_two == seen_.score_two + 1,
                               "a completed line scored for the wrong player");
                    } else {
                        const int owner = series.score_one > seen_.score_one
                                              ? seen_.first_mark
                                              : (seen_.first_mark == game::MARK_ONE ? game::MARK_TWO : game::MARK_ONE);
                        expect(was_game && marks_of(cells) <= 2 && can_complete(seen_.cells, owner),
                               "a score grew with no completed line");
                    }
                }
            }
        }

        // Every won game sounds its two tones, a drawn game none; by the
        // time the program waits for input they have started.
        if (idle) expect(tones_ == 2 * wins_, "the tones do not match the won games");

        seen_.valid = true;
        seen_.screen = v.screen;
        seen_.cells = cells;
        seen_.score_one = series.score_one;
        seen_.score_two = series.score_two;
        seen_.finished = game_screen && finished;
        seen_.dialog = v.dialog;
        seen_.first_mark = first_mark;
    }

    // The box shows its title, both buttons and exactly one frame, the one
    // of the choice it answers with.
    void check_box(const View& v) {
        const bool exit_box = text_is(13, 34, EXIT_TITLE);
        const bool give_up_box = text_is(13, 34, GIVE_UP_TITLE);
        expect(exit_box || give_up_box, "an open box without its title");
        expect(text_is(16, 35, "Yes") && text_is(16, 44, "No"), "an open box without its buttons");
        const bool yes = outline_in(250, 235, 315, 259, platform::CYAN);
        const bool no = outline_in(320, 235, 385, 259, platform::CYAN);
        const bool yes_black = outline_in(250, 235, 315, 259, platform::BLACK);
        const bool no_black = outline_in(320, 235, 385, 259, platform::BLACK);
        expect((yes && no_black) || (no && yes_black), "the box does not frame exactly one button");
        const dialogs::DialogState& d = dialogs::dialog_state();
        int choice = d.duo_choice;
        if (exit_box) choice = d.exit_choice;
        if (give_up_box && v.screen == Screen::solo_game) choice = d.solo_choice;
        if (yes && no_black) expect(choice == dialogs::CHOICE_YES, "the box frames Yes but would answer No");
        if (no && yes_black) expect(choice == dialogs::CHOICE_NO, "the box frames No but would answer Yes");
    }
};

// The host a checked program runs on: the Sim's host with the checks in
// front of every wait.
class CheckingHost final : public platform::Host {
public:
    CheckingHost(platform::Host& inner, Checker& checker) : inner_(inner), checker_(checker) {}

    platform::Millis now() override { return inner_.now(); }
    std::int64_t time_of_day_ms() override { return inner_.time_of_day_ms(); }
    void pump() override { inner_.pump(); }
    void wait(platform::Millis deadline) override {
        checker_.at_wait(deadline == platform::NO_DEADLINE);
        inner_.wait(deadline);
    }
    void set_pointer_visible(bool visible) override { inner_.set_pointer_visible(visible); }
    void start_tone(int frequency_hz, platform::Millis duration) override {
        checker_.at_tone(frequency_hz, duration, inner_.now());
        inner_.start_tone(frequency_hz, duration);
    }
    void shutdown() override { inner_.shutdown(); }
    void exec_program(const std::string& path) override { inner_.exec_program(path); }

private:
    platform::Host& inner_;
    Checker& checker_;
};

// One run of the program on a Sim, checked at every wait.  The Sim goes
// first when it ends: its game thread may still be inside the checking
// host.
class CheckedRun {
public:
    explicit CheckedRun(Checker& checker, sim::SimOptions options = {})
        : checker_(checker), sim_(std::make_unique<sim::Sim>(options)) {
        host_ = std::make_unique<CheckingHost>(platform::host(), checker_);
        platform::set_host(host_.get());
        checker_.new_run();
    }
    ~CheckedRun() {
        sim_.reset();
        host_.reset();
    }
    CheckedRun(const CheckedRun&) = delete;
    CheckedRun& operator=(const CheckedRun&) = delete;

    sim::Sim& sim() { return *sim_; }
    void start() {
        checker_.settling();
        sim_->start(shell::shell_restart);
    }
    void settle() {
        checker_.settling();
        sim_->settle();
    }
    void advance(platform::Millis ms) {
        checker_.settling();
        sim_->advance(ms);
    }
    bool stopped_by_checker() const { return sim_->ended() && sim_->exit_status() == STOPPED_BY_CHECKER; }

private:
    Checker& checker_;
    std::unique_ptr<sim::Sim> sim_;
    std::unique_ptr<CheckingHost> host_;
};

// ---- Hang detector ----------------------------------------------------------------------

// Real time, only to notice a program that never comes back to a wait: it
// prints what was going on and aborts.  It never decides a test's outcome
// otherwise.
class Watchdog {
public:
    explicit Watchdog(long limit_seconds) : limit_(std::chrono::seconds(limit_seconds)) {
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // What to print if the next settle never ends.
    void arm(std::string what) {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
        since_ = std::chrono::steady_clock::now();
        armed_ = true;
    }
    void disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            cv_.wait_for(lock, std::chrono::milliseconds(200));
            if (armed_ && std::chrono::steady_clock::now() - since_ > limit_) {
                std::fprintf(stderr, "\nHANG: the program did not come back to a wait within %lld s\n%s\n",
                             static_cast<long long>(limit_.count()), what_.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string what_;
    std::chrono::steady_clock::time_point since_{};
    bool armed_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace soak
