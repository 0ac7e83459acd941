// The delivery point and the mouse driver are called in every pass of every
// waiting loop; both must cost next to nothing when nothing happened.  The
// delivery point pumps the host every POLLS_PER_PUMP passes: measured with a
// host that does nothing, and with the real SDL host (on the display that
// DISPLAY names; skipped without one), whose pump takes SDL's events.
//
//   DISPLAY=:N input_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/input.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "support/manual_host.hpp"

namespace {

using namespace platform;

sim::ManualHost quiet;

void BM_PollEventsEmptyQueue(benchmark::State& state) {
    set_host(&quiet);
    reset_input_state();
    for (auto _ : state) poll_events();
}
BENCHMARK(BM_PollEventsEmptyQueue);

// One window for the whole run: the benchmarks below are entered several
// times while the library finds their iteration counts.
platform::sdl::SdlHost* sdl_host(std::string& why_not) {
    static std::unique_ptr<platform::sdl::SdlHost> host;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        try {
            host = std::make_unique<platform::sdl::SdlHost>();
        } catch (const platform::StartFailure& f) {
            failure = f.reason;
        }
    }
    why_not = failure;
    return host.get();
}

void BM_PollEventsEmptyQueueSdlHost(benchmark::State& state) {
    std::string why_not;
    platform::sdl::SdlHost* host = sdl_host(why_not);
    if (host == nullptr) {
        state.SkipWithError(("no SDL host: " + why_not).c_str());
        return;
    }
    set_host(host);
    reset_input_state();
    for (auto _ : state) poll_events();
    state.counters["polls_per_pump"] = detail::POLLS_PER_PUMP;
    set_host(&quiet);
}
BENCHMARK(BM_PollEventsEmptyQueueSdlHost);

// One pump of the SDL host with nothing arrived, for comparison.
void BM_SdlHostPump(benchmark::State& state) {
    std::string why_not;
    platform::sdl::SdlHost* host = sdl_host(why_not);
    if (host == nullptr) {
        state.SkipWithError(("no SDL host: " + why_not).c_str());
        return;
    }
    set_host(host);
    reset_input_state();
    for (auto _ : state) host->pump();
    set_host(&quiet);
}
BENCHMARK(BM_SdlHostPump);

void BM_MouseFunction5NoNewPress(benchmark::State& state) {
    set_host(&quiet);
    reset_input_state();
    MouseRegisters& regs = mouse_registers();
    for (auto _ : state) {
        regs.ax = 5;
        regs.bx = 0;
        mouse_call(regs);
        benchmark::DoNotOptimize(regs);
    }
}
BENCHMARK(BM_MouseFunction5NoNewPress);

void noop_handler() {}

// A taken key press and its delivery, for comparison.
void BM_KeyPressAndDelivery(benchmark::State& state) {
    set_host(&quiet);
    reset_input_state();
    define_user_key(16, SHIFT_EXTENDED, 80);
    bind_user_key(16, noop_handler);
    enable_user_key(16);
    for (auto _ : state) {
        key_arrival(KeyPress{80, true, 0});
        poll_events();
    }
}
BENCHMARK(BM_KeyPressAndDelivery);

}  // namespace
