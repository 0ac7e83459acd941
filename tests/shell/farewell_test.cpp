// The farewell screen: only the space bar ends it, also one typed before it
// was drawn; the program then ends with status 0.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "shell/scene.hpp"
#include "shell/shell.hpp"
#include "support/sim.hpp"

namespace {

using namespace scene;

// Compares row 3 from column 11, over exactly the length of CREDIT, so the rest of the screen
// plays no part in the answer.
bool farewell_showing(const sim::Sim& sim) {
    return sim.text_at(3, 11, static_cast<int>(CREDIT.size())) == CREDIT;
}

// One program runs through the whole list, so what a key leaves behind stays for the next. Num
// Lock is last and remains on, which means the closing space must also work with it on. Ctrl and
// Alt with space count as ignored keys: only the bare space ends the screen.
TEST(FarewellScreen, IgnoresEveryKeyButSpace) {
    const std::vector<std::pair<const char*, std::string>> ignored = {
        {"enter", "key Return"},
        {"esc", "key Escape"},
        {"grey up", "key Up"},
        {"grey down", "key Down"},
        {"grey left", "key Left"},
        {"grey right", "key Right"},
        {"keypad 5", "key KP_5"},
        {"letter a", "key a"},
        {"ctrl space", "key ctrl+space"},
        {"alt space", "key alt+space"},
        {"left press", "click 320 48"},
        {"right press", "click 320 48 right"},
        {"num lock", "key Num_Lock"},
    };
    sim::Sim sim;
    sim.start(shell::shell_restart);
    // Up wraps from item 1 to item 4, Return opens the exit box, and Left with Return gives the
    // answer that leads to the farewell screen.
    play(sim, {"key Up", "key Return", "key Left", "key Return"});
    ASSERT_TRUE(farewell_showing(sim));
    // If a key did end the program, the rows after it would fail as well, so the first name
    // reported is the one to look at.
    for (const auto& [what, act] : ignored) {
        play(sim, {act});
        EXPECT_FALSE(sim.ended()) << what;
        EXPECT_TRUE(farewell_showing(sim)) << what;
    }
    play(sim, {"key space"});
    EXPECT_TRUE(sim.ended());
    EXPECT_EQ(sim.exit_status(), 0);
}

struct EarlyCase {
    const char* name;
    // Played from a fresh start, this must include the keys that choose exit and answer the box,
    // with the early typing mixed in.
    std::vector<std::string> on_the_way;  // from the title screen to the farewell screen
    bool ends_at_once;
};

void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

// A space typed on the menu or in the box is not used up there and is still queued when the
// farewell screen looks. In "letters around a space" the queue holds a, space, a, so the letter in
// front must not hide the space.
const std::vector<EarlyCase> EARLY_CASES = {
    {"nothing typed", {"key Up", "key Return", "key Left", "key Return"}, false},
    {"space on the menu", {"key space", "key Up", "key Return", "key Left", "key Return"}, true},
    {"letters around a space on the menu", {"key a", "key space", "key a", "key Up", "key Return", "key Left", "key Return"},
     true},
    {"space in the box", {"key Up", "key Return", "key space", "key Left", "key Return"}, true},
    {"other keys only", {"key a", "key Escape", "key Up", "key Return", "key KP_5", "key Left", "key Return"}, false},
    {"space by mouse answer", {"key space", "key Up", "key Return", "click 282 247", "click 282 247"}, true},
};

class FarewellEarlySpace : public testing::TestWithParam<EarlyCase> {};

TEST_P(FarewellEarlySpace, EndsAtOnceOnlyWhenASpaceIsQueued) {
    const EarlyCase& c = GetParam();
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, c.on_the_way);
    EXPECT_EQ(sim.ended(), c.ends_at_once);
    // The exit status is read only once the program has ended; otherwise the screen must still be
    // waiting.
    if (sim.ended()) {
        EXPECT_EQ(sim.exit_status(), 0);
    } else {
        EXPECT_TRUE(farewell_showing(sim));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FarewellEarlySpace, testing::ValuesIn(EARLY_CASES),
                         [](const testing::TestParamInfo<EarlyCase>& info) {
                             std::string n;
                             for (const char ch : std::string(info.param.name)) {
                                 // GoogleTest does not take spaces in a test name, so "space in
                                 // the box" becomes space_in_the_box. The cast keeps isalnum
                                 // within the range it is defined for, even where char is signed.
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

TEST(FarewellScreen, EveryUserKeyIsOff) {
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, {"key Up", "key Return", "key Left", "key Return"});
    ASSERT_TRUE(farewell_showing(sim));
    // Both bounds are user keys themselves, so the loop includes the last one.
    for (int n = platform::FIRST_USER_KEY; n <= platform::LAST_USER_KEY; ++n) {
        EXPECT_EQ(platform::user_key(n).state, platform::TrapState::off) << "user key " << n;
    }
}

}  // namespace
