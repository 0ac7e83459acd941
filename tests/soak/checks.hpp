// What must hold every time the program waits, as a table of named checks,
// and the checker that applies them.
//
// The checking host (soak_support.hpp) calls the checker at every wait (idle
// or for a pause).  It gathers what the wait shows once (the view, the
// board, the scores, what the wait before it saw) and runs every check of
// the table on it; a check is a fault's description and what holds when
// that fault is absent.  The first fault is kept and the program stopped
// right there, so that the test can report the input that led to it.
#pragma once

#include <execinfo.h>
#include <pthread.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "shell/shell.hpp"
#include "soak/screens.hpp"
#include "solo/solo.hpp"
#include "support/png.hpp"
#include "support/screen_reader.hpp"

namespace soak {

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

// Everything the checks look at, gathered once per wait.
struct Wait {
    View v;
    bool idle = false;  // waiting for input, not for a pause
    Cells cells{};
    const game::Series* series = nullptr;
    // The first player's mark: crosses are always the first player's.
    int first_mark = game::MARK_ONE;
    std::optional<Line> line;  // the completed line, if any
    bool finished = false;     // a completed line or a full board
    int arrows = 0;            // turn arrows drawn: bit 1 left, bit 2 right
    Seen before;               // the wait before (valid unless this run just started)
    int grew = 0;              // games the scores grew by since then
    long tones = 0;            // tones started on this run
    long wins = 0;             // games won on this run, by the scores

    const game::Series& s() const { return *series; }
    bool in_turn() const { return v.keypad_turn || v.mouse_turn; }
};

inline bool all_live(int from, int to) {
    for (int n = from; n <= to; ++n) {
        if (!key_live(n)) return false;
    }
    return true;
}
inline bool all_off(int from, int to) {
    for (int n = from; n <= to; ++n) {
        if (key_live(n)) return false;
    }
    return true;
}

// The answer the open box would give: the shared choice, or the exit
// question's or the one-player game's own.
inline int box_choice(const Wait& w) {
    const dialogs::DialogState& d = dialogs::dialog_state();
    if (text_is(13, 34, reader::EXIT_TITLE)) return d.exit_choice;
    if (text_is(13, 34, reader::GIVE_UP_TITLE) && w.v.screen == Screen::solo_game) return d.solo_choice;
    return d.duo_choice;
}

// A board may be cleared only after its game ended (the prompt, or a box
// opened from it), or on the way back to the title screen (a box again).  A
// game may also end and be cleared with no wait in between, when keys typed
// ahead end the prompt at once: then the old board was one or two moves
// from its end, and the new one holds no more than those two moves.
inline bool clear_allowed(const Wait& w) {
    const bool was_game = w.before.screen == Screen::solo_game || w.before.screen == Screen::duo_game;
    const bool could_end = marks_of(w.before.cells) >= 7 || could_complete(w.before.cells);
    return w.before.finished || w.before.dialog || !was_game || (marks_of(w.cells) <= 2 && (w.grew == 1 || could_end));
}

// The line that scored when a score grew by one: on the board now, or at
// the wait before, or (cleared at once by keys typed ahead) one move from
// complete then.
inline bool scored_for_the_right_player(const Wait& w) {
    auto scored = w.line;
    int owner_first = w.first_mark;
    if (!scored) {
        scored = completed_line(w.before.cells, w.before.first_mark);
        owner_first = w.before.first_mark;
    }
    if (!scored) return true;  // judged by "a score grew with no completed line"
    const bool first = scored->mark == owner_first;
    return first ? w.s().score_one == w.before.score_one + 1 : w.s().score_two == w.before.score_two + 1;
}

inline bool scored_with_a_line(const Wait& w) {
    if (w.line || completed_line(w.before.cells, w.before.first_mark)) return true;
    const bool was_game = w.before.screen == Screen::solo_game || w.before.screen == Screen::duo_game;
    const int owner = w.s().score_one > w.before.score_one ? w.before.first_mark : other_mark(w.before.first_mark);
    return was_game && marks_of(w.cells) <= 2 && can_complete(w.before.cells, owner);
}

inline bool scores_fell(const Wait& w) {
    return w.before.score_one > w.s().score_one || w.before.score_two > w.s().score_two;
}

struct Check {
    const char* fault;
    bool (*holds)(const Wait&);
};

// Every check is applied at every wait; one that does not concern the wait
// (another screen, a box open ...) holds.
inline const Check CHECKS[] = {
    // ---- Anywhere
    {"the program waits on a screen that is none of its own", [](const Wait& w) { return w.v.screen != Screen::unknown; }},
    {"a cell holds no mark value",
     [](const Wait& w) {
         for (int i = 1; i <= 9; ++i) {
             const int m = w.cells[static_cast<std::size_t>(i)];
             if (m != game::EMPTY && m != game::MARK_ONE && m != game::MARK_TWO) return false;
         }
         return true;
     }},
    {"the mouse pointer's hide and show calls do not pair up",
     [](const Wait&) { return platform::pointer_counter() >= -4 && platform::pointer_counter() <= 0; }},
    {"the mouse pointer is hidden on a screen that takes clicks",
     [](const Wait& w) {
         return !w.idle || !((w.v.menu && w.v.screen == Screen::title) || w.v.dialog) || platform::pointer_shown();
     }},

    // ---- The title screen
    {"the title screen with marks on the board",
     [](const Wait& w) { return w.v.screen != Screen::title || marks_of(w.cells) == 0; }},
    {"the title screen with a score that is not 0",
     [](const Wait& w) { return w.v.screen != Screen::title || (w.s().score_one == 0 && w.s().score_two == 0); }},
    {"a menu frame half drawn",
     [](const Wait& w) {
         if (w.v.screen != Screen::title || w.v.dialog) return true;
         for (const int item : reader::framed_items()) {
             if (item < 0) return false;
         }
         return true;
     }},
    {"not exactly one menu item framed",
     [](const Wait& w) { return w.v.screen != Screen::title || w.v.dialog || reader::framed_items().size() == 1; }},
    {"the frame is not around the selected item",
     [](const Wait& w) {
         if (w.v.screen != Screen::title || w.v.dialog || !w.v.menu) return true;
         const auto framed = reader::framed_items();
         return framed.size() != 1 || framed[0] == shell::shell_state().selected_item;
     }},
    {"the menu hears keys other than its own three",
     [](const Wait& w) {
         return w.v.screen != Screen::title || !w.idle || w.v.dialog ||
                (w.v.menu && all_live(16, 18) && all_off(15, 15) && all_off(19, 24));
     }},

    // ---- The Yes/No box: its title, both buttons and exactly one frame,
    // the one of the answer it would give
    {"an open box without its title",
     [](const Wait& w) {
         return !w.v.dialog || text_is(13, 34, reader::EXIT_TITLE) || text_is(13, 34, reader::GIVE_UP_TITLE);
     }},
    {"an open box without its buttons",
     [](const Wait& w) { return !w.v.dialog || (text_is(16, 35, "Yes") && text_is(16, 44, "No")); }},
    {"the box does not frame exactly one button",
     [](const Wait& w) {
         if (!w.v.dialog) return true;
         const bool yes = reader::outline_in(reader::YES_FRAME, platform::CYAN);
         const bool no = reader::outline_in(reader::NO_FRAME, platform::CYAN);
         return (yes && reader::outline_in(reader::NO_FRAME, platform::BLACK)) ||
                (no && reader::outline_in(reader::YES_FRAME, platform::BLACK));
     }},
    {"the box frames one button but would answer with the other",
     [](const Wait& w) {
         if (!w.v.dialog) return true;
         const bool yes = reader::outline_in(reader::YES_FRAME, platform::CYAN) &&
                          reader::outline_in(reader::NO_FRAME, platform::BLACK);
         const bool no = reader::outline_in(reader::NO_FRAME, platform::CYAN) &&
                         reader::outline_in(reader::YES_FRAME, platform::BLACK);
         if (yes) return box_choice(w) == dialogs::CHOICE_YES;
         if (no) return box_choice(w) == dialogs::CHOICE_NO;
         return true;
     }},
    {"an open box hears keys other than its own three",
     [](const Wait& w) { return !w.v.dialog || (all_live(16, 18) && all_off(15, 15) && all_off(19, 24)); }},
    {"the program is busy while a box is open", [](const Wait& w) { return w.idle || !w.v.game() || !w.v.dialog; }},

    // ---- The game screens: the board drawn as held
    {"a cell of the screen does not show the mark the board holds",
     [](const Wait& w) {
         if (!w.v.game()) return true;
         for (int d = 1; d <= 9; ++d) {
             const int m = w.cells[static_cast<std::size_t>(cell_of(d))];
             if (cell_differences(d, m, w.first_mark == game::MARK_ONE, w.v.dialog) != 0) return false;
         }
         return true;
     }},
    {"two turn arrows at once", [](const Wait& w) { return !w.v.game() || w.arrows != 3; }},
    // (Two strokes at once cannot pass this one: only one line is the completed one.)
    {"a win stroke over a line that is not the completed one",
     [](const Wait& w) {
         if (!w.v.game()) return true;
         for (int l = 0; l < game::WIN_LINE_COUNT; ++l) {
             if (reader::stroke_drawn(l) && !(w.line && w.line->line == l)) return false;
         }
         return true;
     }},
    {"crosses and rings out of step in a one-player game",
     [](const Wait& w) {
         // The human opens every game and the computer only answers.
         const int ones = count_of(w.cells, game::MARK_ONE), twos = count_of(w.cells, game::MARK_TWO);
         return w.v.screen != Screen::solo_game || ones == twos || ones == twos + 1;
     }},
    {"the move count is not 0 at the continue prompt",
     [](const Wait& w) { return w.v.screen != Screen::solo_game || !w.v.prompt || w.s().move_count == 0; }},
    {"the move count is not the number of marks",
     [](const Wait& w) { return w.v.screen != Screen::solo_game || w.v.prompt || w.s().move_count == marks_of(w.cells); }},
    {"one player moved twice in a row",
     [](const Wait& w) {
         const int ones = count_of(w.cells, game::MARK_ONE), twos = count_of(w.cells, game::MARK_TWO);
         return w.v.screen != Screen::duo_game || (ones - twos <= 1 && twos - ones <= 1);
     }},

    // ---- A game screen waiting for input
    {"a finished game without the continue prompt",
     [](const Wait& w) { return !w.v.game() || !w.idle || !w.finished || w.v.prompt; }},
    {"the continue prompt over a game that goes on",
     [](const Wait& w) { return !w.v.game() || !w.idle || w.finished || !w.v.prompt; }},
    {"a completed line without its stroke",
     [](const Wait& w) { return !w.v.game() || !w.idle || !w.line || reader::stroke_drawn(w.line->line); }},
    {"the score line does not show the scores",
     [](const Wait& w) {
         if (!w.v.game() || !w.idle) return true;
         const auto shown = reader::score_line();
         return shown && shown->first == w.s().score_one && shown->second == w.s().score_two;
     }},
    {"the turn arrow is not on the side of the player to move",
     [](const Wait& w) {
         if (!w.v.game() || !w.idle || !w.in_turn()) return true;
         int side = 1;  // the left side moves
         if (w.v.screen == Screen::duo_game) side = w.v.keypad_turn == !w.v.first_on_mouse ? 1 : 2;
         return w.arrows == side;
     }},
    {"the mouse pointer is hidden while the mouse may move",
     [](const Wait& w) {
         return !w.v.game() || !w.idle || !(w.v.mouse_turn || w.v.screen == Screen::duo_game) || platform::pointer_shown();
     }},

    // ---- Which keys a game hears
    {"a keypad digit is live while the program is busy with a move",
     [](const Wait& w) { return !w.v.game() || w.v.dialog || w.idle || all_off(15, 23); }},
    {"Esc is live during the computer's turn",
     [](const Wait& w) { return w.v.screen != Screen::solo_game || w.v.dialog || w.idle || !key_live(24); }},
    {"a keypad digit is live at the continue prompt",
     [](const Wait& w) { return !w.v.game() || w.v.dialog || !w.idle || !w.v.prompt || all_off(15, 23); }},
    {"Esc is live at the one-player continue prompt",
     [](const Wait& w) {
         return w.v.screen != Screen::solo_game || w.v.dialog || !w.idle || !w.v.prompt || !key_live(24);
     }},
    {"a game key is off in the keypad turn",
     [](const Wait& w) {
         return w.v.screen != Screen::solo_game || w.v.dialog || !w.idle || !w.v.keypad_turn || all_live(15, 24);
     }},
    {"the mouse pointer is shown in keypad play",
     [](const Wait& w) {
         return w.v.screen != Screen::solo_game || w.v.dialog || !w.idle || !w.v.keypad_turn || !platform::pointer_shown();
     }},

    // ---- The farewell screen
    {"a user key is live on the farewell screen",
     [](const Wait& w) {
         return w.v.screen != Screen::farewell || all_off(platform::FIRST_USER_KEY, platform::LAST_USER_KEY);
     }},
    {"the mouse pointer on the farewell screen",
     [](const Wait& w) { return w.v.screen != Screen::farewell || !w.idle || !platform::pointer_shown(); }},

    // ---- Against the wait before
    {"a mark left its cell while the game was going on",
     [](const Wait& w) {
         if (!w.before.valid || clear_allowed(w)) return true;
         for (int i = 1; i <= 9; ++i) {
             const int was = w.before.cells[static_cast<std::size_t>(i)];
             if (was != game::EMPTY && w.cells[static_cast<std::size_t>(i)] != was) return false;
         }
         return true;
     }},
    {"more than one move of each side between two waits",
     [](const Wait& w) {
         if (!w.before.valid) return true;
         int gained = 0;
         for (int i = 1; i <= 9; ++i) {
             gained += w.before.cells[static_cast<std::size_t>(i)] == game::EMPTY &&
                       w.cells[static_cast<std::size_t>(i)] != game::EMPTY;
         }
         return gained <= 2;
     }},
    {"a score fell within a series",
     [](const Wait& w) {
         return !w.before.valid || !scores_fell(w) ||
                (w.v.screen == Screen::title && w.s().score_one == 0 && w.s().score_two == 0);
     }},
    {"a score grew by more than one game",
     [](const Wait& w) { return !w.before.valid || scores_fell(w) || w.grew <= 1; }},
    {"a completed line scored for the wrong player",
     [](const Wait& w) { return !w.before.valid || scores_fell(w) || w.grew != 1 || scored_for_the_right_player(w); }},
    {"a score grew with no completed line",
     [](const Wait& w) { return !w.before.valid || scores_fell(w) || w.grew != 1 || scored_with_a_line(w); }},
    // Every won game sounds its two tones, a drawn game none; by the time
    // the program waits for input they have started.
    {"the tones do not match the won games", [](const Wait& w) { return !w.idle || w.tones == 2 * w.wins; }},
};

struct Figures {
    std::uint64_t waits = 0;
    std::uint64_t idle_waits = 0;
    std::uint64_t checks = 0;  // single checks applied
    std::size_t max_stack = 0;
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
    static constexpr int KIND_FRAMES = 8;

    Figures figures_;
    std::string violation_;
    Seen seen_;
    std::uint64_t waits_since_settle_ = 0;
    int skip_state_waits_ = 0;
    long tones_ = 0;
    long wins_ = 0;
    platform::Millis last_tone_start_ = 0;
    bool last_prompt_ = false;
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
    // long the program has run: a screen that called the next one instead
    // of handing off to it would leave frames behind, and the same kind of
    // wait would come back deeper.  The kind of a wait is the innermost part
    // of its call chain, the nesting of key handlers and where the game
    // stands.  (That the hand-off itself leaves nothing behind is proved by
    // the hand-off test; this is about the game's use of it.)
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
        if (depth > figures_.max_stack) figures_.max_stack = depth;

        std::array<void*, KIND_FRAMES> frames{};
        const int n = ::backtrace(frames.data(), KIND_FRAMES);

        std::uint64_t hash = 1469598103934665603ULL;
        auto mix = [&hash](std::uint64_t value) {
            hash ^= value;
            hash *= 1099511628211ULL;
        };
        for (int i = 0; i < n; ++i) mix(reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)]));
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
        Wait w;
        w.v = v;
        w.idle = idle;
        w.cells = board_cells();
        w.series = &game::series();
        w.first_mark = v.first_on_mouse ? game::MARK_TWO : game::MARK_ONE;
        w.line = completed_line(w.cells, w.first_mark);
        w.finished = w.line.has_value() || marks_of(w.cells) == 9;
        w.arrows = (reader::arrow() == 'L' || reader::arrow() == '2' ? 1 : 0) |
                   (reader::arrow() == 'R' || reader::arrow() == '2' ? 2 : 0);
        w.before = seen_;
        if (seen_.valid) {
            w.grew = (w.s().score_one - seen_.score_one) + (w.s().score_two - seen_.score_two);
            if (w.grew > 0 && !scores_fell(w)) wins_ += w.grew;
        }
        w.tones = tones_;
        w.wins = wins_;

        for (const Check& c : CHECKS) expect(c.holds(w), c.fault);

        if (idle && w.v.game() && v.prompt && !last_prompt_) ++figures_.games_finished;
        if (idle) last_prompt_ = w.v.game() && v.prompt;

        seen_.valid = true;
        seen_.screen = v.screen;
        seen_.cells = w.cells;
        seen_.score_one = w.s().score_one;
        seen_.score_two = w.s().score_two;
        seen_.finished = w.v.game() && w.finished;
        seen_.dialog = v.dialog;
        seen_.first_mark = w.first_mark;
    }
};

}  // namespace soak
