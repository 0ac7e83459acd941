// The delivery point and the mouse driver are called in every pass of every
// waiting loop; both must cost next to nothing when nothing happened.
#include <benchmark/benchmark.h>

#include "platform/input.hpp"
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
