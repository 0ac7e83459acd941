// The hand-off: steps that never return, handlers that abandon the work
// they interrupted, and what all that must not leave behind.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/flow.hpp"
#include "platform/input.hpp"
#include "support/case_name.hpp"
#include "support/manual_host.hpp"

namespace {

using namespace platform;

using StillHost = sim::ManualHost;

std::size_t heap_now() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

constexpr int HAND_OFFS = 100000;
int g_steps = 0;
const char* g_base = nullptr;
std::vector<std::size_t> g_depths;
std::size_t g_heap_at_first_step = 0;
std::size_t g_heap_at_last_step = 0;

void step();

// The innermost handler abandons two nested handlers and the step below
// them without returning.
void inner_handler() { continue_at(step); }

// The outer handler lets a second key's handler nest inside it.
void outer_handler() {
    key_arrival(KeyPress{28, false, 0});
    poll_events();
}

void step() {
    char here = 0;
    g_depths.push_back(static_cast<std::size_t>(g_base - &here));
    ++g_steps;
    if (g_steps == 2) g_heap_at_first_step = heap_now();
    if (g_steps == HAND_OFFS) {
        g_heap_at_last_step = heap_now();
        throw ProgramEnd{0};
    }
    if (g_steps % 2 == 0) continue_at(step);
    // Every other hand-off comes from inside two nested handlers.
    enable_user_key(16);
    enable_user_key(18);
    key_arrival(KeyPress{80, true, 0});
    poll_events();
    ADD_FAILURE() << "the handler returned";
    throw ProgramEnd{1};
}

TEST(HandOff, ManyHandOffsFromNestedHandlersLeaveStackAndHeapAsTheyWere) {
    StillHost h;
    set_host(&h);
    reset_input_state();
    define_user_key(16, 0x80, 80);
    define_user_key(18, 0, 28);
    bind_user_key(16, outer_handler);
    bind_user_key(18, inner_handler);
    g_depths.reserve(HAND_OFFS);

    char base = 0;
    g_base = &base;
    int status = -1;
    try {
        run_steps(step);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    set_host(nullptr);

    EXPECT_EQ(status, 0);
    ASSERT_EQ(g_depths.size(), static_cast<std::size_t>(HAND_OFFS));
    const auto [lo, hi] = std::minmax_element(g_depths.begin(), g_depths.end());
    EXPECT_EQ(*lo, *hi) << "the stack grew across hand-offs";
    EXPECT_EQ(g_heap_at_first_step, g_heap_at_last_step) << "the heap grew across hand-offs";
    EXPECT_EQ(handler_depth(), 0);
    // Abandoned handlers leave their keys held until enabled again.
    EXPECT_EQ(user_key(16).state, TrapState::held);
    EXPECT_EQ(user_key(18).state, TrapState::held);
}

// ---- The three handler endings --------------------------------------------------

std::vector<std::string> g_log;
void after() { g_log.push_back("after"); throw ProgramEnd{0}; }
void returning_handler() { g_log.push_back("handler"); }
void abandoning_handler() { continue_at(after); }
void releasing_handler() { return_and_continue_at(after); }

struct Ending {
    const char* what;
    Handler handler;
    TrapState state_after;
    bool remembered_press_delivered;
    friend void PrintTo(const Ending& e, std::ostream* os) { *os << e.what; }
};

class EndingTest : public ::testing::TestWithParam<Ending> {};

Handler g_handler = nullptr;
void first_step() {
    key_arrival(KeyPress{1, false, 0});
    poll_events();
    // Only a returning handler gets here.
    g_log.push_back("resumed");
    throw ProgramEnd{0};
}

TEST_P(EndingTest, KeyStateAfterTheHandlerEnds) {
    const Ending& e = GetParam();
    StillHost h;
    set_host(&h);
    reset_input_state();
    g_log.clear();
    define_user_key(24, 0, 1);
    bind_user_key(24, +[] {
        key_arrival(KeyPress{1, false, 0});  // a second Esc while the first is handled
        g_handler();
    });
    g_handler = e.handler;
    enable_user_key(24);
    try {
        run_steps(first_step);
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(user_key(24).state, e.state_after) << e.what;
    EXPECT_EQ(user_key(24).queued, e.remembered_press_delivered) << e.what;
    EXPECT_EQ(user_key(24).pending, true) << e.what;
    if (e.state_after == TrapState::held) {
        // The remembered press comes with the next enable...
        enable_user_key(24);
        EXPECT_TRUE(user_key(24).queued) << e.what;
        // ...or is dropped by a disable.
        disable_user_key(24);
        EXPECT_FALSE(user_key(24).pending) << e.what;
    }
    set_host(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
                         ::testing::Values(Ending{"return", returning_handler, TrapState::on, true},
                                           Ending{"return and continue", releasing_handler, TrapState::on, true},
                                           Ending{"continue", abandoning_handler, TrapState::held, false}),
                         [](const auto& info) { return sim::case_name(info.param.what, info.index); });

}  // namespace
