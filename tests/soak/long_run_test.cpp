// A long run of complete games, one- and two-player, keypad and mouse,
// played by script on one program run, with every wait checked (see
// soak_support.hpp) and the memory sampled at the start and at the end.
//
// Length: KRUXOLA_LONG_RUN_GAMES (default short; 10000 for the full run).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "game/board.hpp"
#include "soak/soak_support.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

namespace soak {
namespace {

enum class Mode { solo_keypad, solo_mouse, duo_keypad_first, duo_mouse_first };

struct Series {
    Mode mode;
    const char* control_setting;
    int menu_item;
};

// The four ways to play, one series after the other.
const Series SERIES[] = {
    {Mode::solo_keypad, "1", 1},
    {Mode::duo_keypad_first, "1", 2},
    {Mode::solo_mouse, "2", 1},
    {Mode::duo_mouse_first, "2", 2},
};

std::string settings(const char* control, const char* level) {
    std::string bytes = std::string(control) + std::string(128 - std::string(control).size(), ' ');
    return bytes + level + std::string(4, ' ');
}

struct Sample {
    std::size_t resident = 0;
    std::size_t heap = 0;
};

class LongRun {
public:
    explicit LongRun(long games) : games_(games) {}

    void play() {
        Watchdog watchdog(env_number("KRUXOLA_SOAK_HANG_SECONDS", 20));
        CheckedRun run(checker_);
        sim_ = &run.sim();
        run_ = &run;
        sim_->write_file("data.DAT", settings("1", "3"));
        sim_->write_file("DATa.DAT", std::string(256, ' ') + "KEYPAD   " + std::string(119, ' ') + "MOUSE    ");
        run.start();

        std::size_t series = 0;
        const long per_series = std::max(1L, std::min(50L, games_ / 8));
        while (played_ < games_ && !failed()) {
            const Series& s = SERIES[series % std::size(SERIES)];
            start_series(s, watchdog);
            const long until = std::min(games_, played_ + per_series);
            while (played_ < until && !failed()) play_game(s, watchdog);
            if (!failed()) give_up(s, watchdog);
            ++series;
        }
        end_ = sample();
        run_ = nullptr;
        sim_ = nullptr;
    }

    bool failed() const { return checker_.failed() || !failure_.empty(); }
    std::string failure() const { return checker_.failed() ? checker_.violation() : failure_; }
    long played() const { return played_; }
    long one_player() const { return one_player_; }
    long two_player() const { return two_player_; }
    const Sample& start() const { return start_; }
    const Sample& end() const { return end_; }
    const Figures& figures() const { return checker_.figures(); }

private:
    long games_;
    long played_ = 0, one_player_ = 0, two_player_ = 0;
    Checker checker_;
    CheckedRun* run_ = nullptr;
    sim::Sim* sim_ = nullptr;
    std::mt19937_64 rng_{20240601};
    std::string failure_;
    Sample start_, end_;

    Sample sample() const { return Sample{resident_bytes(), program_heap(*sim_)}; }

    // One step line of the input language, and the program run on after it.
    void play(const std::string& line, Watchdog& watchdog, const char* what) {
        watchdog.arm(std::string("long run, game ") + std::to_string(played_) + ": " + what + " (" + line + ")");
        run_->play(line);
        watchdog.disarm();
        if (sim_->ended() && failure_.empty()) failure_ = std::string("the program ended during ") + what;
    }

    void start_series(const Series& s, Watchdog& watchdog) {
        const View v = look();
        if (v.screen != Screen::title || !v.menu) {
            failure_ = "a series does not start from the title screen";
            return;
        }
        // The menu may come back with the item under the last press of the
        // game framed: move the frame to the mode's item first.
        for (int tries = 0; tries < 4 && shell::shell_state().selected_item != s.menu_item; ++tries) {
            play("key Down", watchdog, "the menu");
        }
        play("key Return", watchdog, "choosing the mode");
    }

    int random_empty_digit() {
        std::vector<int> free;
        const Cells c = board_cells();
        for (int d = 1; d <= 9; ++d) {
            if (c[static_cast<std::size_t>(cell_of(d))] == game::EMPTY) free.push_back(d);
        }
        if (free.empty()) return 0;
        return free[rng_() % free.size()];
    }

    void play_game(const Series& s, Watchdog& watchdog) {
        // Moves until the continue prompt shows; every game ends in at most
        // nine moves.
        for (int move = 0; move < 12 && !failed(); ++move) {
            const View v = look();
            if (v.prompt) break;
            const int d = random_empty_digit();
            if (d == 0 || !(v.keypad_turn || v.mouse_turn)) {
                failure_ = "no turn waits on a board that is not finished, game " + std::to_string(played_) + " on the " +
                           screen_name(v.screen) + (v.dialog ? " with a box" : "");
                return;
            }
            const reader::Point c = cell_centre(d);
            play(v.keypad_turn ? script::keypad(d) : "click " + script::at(c.x, c.y), watchdog, "a move");
        }
        if (failed()) return;
        if (!look().prompt) {
            failure_ = "a game did not end within nine moves";
            return;
        }
        ++played_;
        (s.mode == Mode::solo_keypad || s.mode == Mode::solo_mouse) ? ++one_player_ : ++two_player_;
        // The first game has set up everything a game needs: the start sample.
        if (played_ == 1) start_ = sample();
        play("key space", watchdog, "the continue prompt");
    }

    void give_up(const Series& s, Watchdog& watchdog) {
        // The next series' control setting is read at the title screen.
        const Series& next = SERIES[(static_cast<std::size_t>(&s - SERIES) + 1) % std::size(SERIES)];
        sim_->write_file("data.DAT", settings(next.control_setting, "3"));
        play("key Escape", watchdog, "Esc");
        play("key Left", watchdog, "the give-up question");
        play("key Return", watchdog, "Yes");
    }
};

TEST(LongRun, CompleteGamesLeaveTheStackAndTheHeapAsTheyWere) {
    const long games = env_number("KRUXOLA_LONG_RUN_GAMES", 200);
    LongRun run(games);
    run.play();
    ASSERT_FALSE(run.failed()) << run.failure();
    EXPECT_EQ(run.played(), games);

    const Figures& f = run.figures();
    std::printf("[ long run ] %ld games (%ld one-player, %ld two-player), %llu waits checked, %llu invariant checks, "
                "%d kinds of wait, deepest wait %zu bytes\n",
                run.played(), run.one_player(), run.two_player(), static_cast<unsigned long long>(f.waits),
                static_cast<unsigned long long>(f.checks), f.kinds_of_wait, f.max_stack);
    std::printf("[ long run ] resident memory %zu -> %zu bytes, heap %zu -> %zu bytes\n", run.start().resident,
                run.end().resident, run.start().heap, run.end().heap);

    // The heap may wobble by what the allocator keeps around; a game that
    // left anything behind would show as growth with the number of games.
    EXPECT_LE(run.end().heap, run.start().heap + 64 * 1024);
}

}  // namespace
}  // namespace soak
