// A thousand complete one-player games played by script on the headless
// host, in one series: the human takes an empty cell drawn by a fixed-seed
// generator, by keypad digit or by a click, the computer answers, Space
// starts the next game.  Reports the wall time and the whole process's CPU
// time for all of them (the game runs on a thread of its own, so the
// calling thread's CPU time alone would miss it), what share of that is the
// test host's hand-over between the script and the game (measured alone in
// the same run: one scripted key and the program's return to its wait, on a
// program that does nothing else), the heap in use after the first, the
// 100th and the last game (less the host's log of tones), the process's
// peak resident size and the game thread's stack depth at the first and the
// last wait.
//
//   games_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "data/settings.hpp"
#include "game/board.hpp"
#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "solo/solo.hpp"
#include "support/sim.hpp"

namespace {

constexpr int GAMES = 1000;
constexpr int WARM_UP_GAMES = 100;

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::minstd_rand human_choice;

int some_empty_digit() {
    int empty[9];
    int n = 0;
    for (int d = 1; d <= 9; ++d) {
        if (game::series().board.cell[static_cast<std::size_t>(game::cell_of_digit(d))] == game::EMPTY) empty[n++] = d;
    }
    return empty[human_choice() % static_cast<unsigned>(n)];
}

// Centre of the cell of keypad digit d.
int cell_x(int d) { return 190 + 120 * ((d - 1) % 3); }
int cell_y(int d) { return 130 + 120 * ((9 - d) / 3); }

// The headless host logs every tone; that log is the test's, not the game's.
std::size_t tone_log_bytes(const sim::Sim& s) { return s.tones().capacity() * sizeof(sim::ToneRecord); }

// Plays until the continue prompt waits (Esc is off then, in both controls),
// then continues with Space.
void play_one_game(sim::Sim& s, bool mouse) {
    while (platform::user_key(24).state == platform::TrapState::on) {
        const int d = some_empty_digit();
        if (mouse) {
            s.click(cell_x(d), cell_y(d));
        } else {
            s.keypad(d);
        }
        s.settle();
    }
    s.space();
    s.settle();
}

// A program that only waits for keys: what the host costs per scripted
// input with no game around it.
[[noreturn]] void only_wait() {
    for (;;) {
        platform::poll_events();
        platform::idle_wait();
    }
}

// Wall microseconds per hand-over of one scripted key to a waiting program
// and back to the script.
double host_hand_over_us() {
    constexpr int KEYS = 20000;
    sim::Sim s;
    s.start(only_wait);
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t idles_before = s.idle_count();
    for (int i = 0; i < KEYS; ++i) {
        s.space();
        s.settle();
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
    return us / static_cast<double>(s.idle_count() - idles_before);
}

void BM_ThousandOnePlayerGames(benchmark::State& state) {
    const bool mouse = state.range(0) == 1;
    const int level = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        sim::Sim s;
        human_choice.seed(1);
        data::settings().computer_level = level;
        game::series().mode_marker = true;
        if (mouse) {
            platform::define_user_key(24, 0, sim::scan::ESC);
            platform::bind_user_key(24, +[] {});
        }
        state.ResumeTiming();

        const auto started = std::chrono::steady_clock::now();
        s.start(mouse ? solo::solo_mouse_setup : solo::solo_keypad_setup);
        play_one_game(s, mouse);
        const std::size_t heap_first = sim::heap_in_use() - tone_log_bytes(s);
        const std::size_t stack_first = s.stack_depth();
        // The first games still grow the host's own buffers; from then on
        // nothing may grow.
        std::size_t heap_warm = 0;
        for (int g = 1; g < GAMES; ++g) {
            play_one_game(s, mouse);
            if (g == WARM_UP_GAMES - 1) heap_warm = sim::heap_in_use() - tone_log_bytes(s);
        }

        const double wall_us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        const auto idles = static_cast<double>(s.idle_count());
        const std::size_t heap_last = sim::heap_in_use() - tone_log_bytes(s);
        state.counters["games"] = GAMES;
        state.counters["human_wins"] = game::series().score_one;
        state.counters["computer_wins"] = game::series().score_two;
        state.counters["heap_after_first_KiB"] = static_cast<double>(heap_first) / 1024.0;
        state.counters["heap_after_last_KiB"] = static_cast<double>(heap_last) / 1024.0;
        state.counters["heap_after_100th_KiB"] = static_cast<double>(heap_warm) / 1024.0;
        state.counters["heap_growth_after_100th_B"] = static_cast<double>(heap_last) - static_cast<double>(heap_warm);
        state.counters["stack_first_B"] = static_cast<double>(stack_first);
        state.counters["stack_last_B"] = static_cast<double>(s.stack_depth());
        state.counters["peak_rss_KiB"] = static_cast<double>(peak_rss_kib());
        // Last, as it starts a program of its own and puts the game's state
        // back.
        const double hand_over_us = host_hand_over_us();
        state.counters["idle_waits"] = idles;
        state.counters["host_hand_over_us"] = hand_over_us;
        state.counters["host_share_pct"] = 100.0 * idles * hand_over_us / wall_us;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThousandOnePlayerGames)
    ->ArgNames({"mouse", "level"})
    ->Args({0, 0})
    ->Args({0, 3})
    ->Args({1, 0})
    ->Args({1, 3})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
