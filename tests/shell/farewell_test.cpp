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

bool farewell_showing(const sim::Sim& sim) {
    return sim.text_at(3, 11, static_cast<int>(CREDIT.size())) == CREDIT;
}

TEST(FarewellScreen, IgnoresEveryKeyButSpace) {
    const std::vector<std::pair<const char*, Act>> ignored = {
        {"enter", enter()},
        {"esc", esc()},
        {"grey up", up()},
        {"grey down", down()},
        {"grey left", left()},
        {"grey right", right()},
        {"keypad 5", keypad(5)},
        {"letter a", key(sim::scan::A)},
        {"ctrl space", key(sim::scan::SPACE, false, platform::SHIFT_CTRL)},
        {"alt space", key(sim::scan::SPACE, false, platform::SHIFT_ALT)},
        {"left press", click(320, 48)},
        {"right press", right_click(320, 48)},
        {"num lock", key(platform::SCAN_NUM_LOCK)},
    };
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, {up(), enter(), left(), enter()});
    ASSERT_TRUE(farewell_showing(sim));
    for (const auto& [what, act] : ignored) {
        play(sim, {act});
        EXPECT_FALSE(sim.ended()) << what;
        EXPECT_TRUE(farewell_showing(sim)) << what;
    }
    play(sim, {space()});
    EXPECT_TRUE(sim.ended());
    EXPECT_EQ(sim.exit_status(), 0);
}

struct EarlyCase {
    const char* name;
    std::vector<Act> on_the_way;  // from the title screen to the farewell screen
    bool ends_at_once;
};

void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

const std::vector<EarlyCase> EARLY_CASES = {
    {"nothing typed", {up(), enter(), left(), enter()}, false},
    {"space on the menu", {space(), up(), enter(), left(), enter()}, true},
    {"letters around a space on the menu", {key(sim::scan::A), space(), key(sim::scan::A), up(), enter(), left(), enter()},
     true},
    {"space in the box", {up(), enter(), space(), left(), enter()}, true},
    {"other keys only", {key(sim::scan::A), esc(), up(), enter(), keypad(5), left(), enter()}, false},
    {"space by mouse answer", {space(), up(), enter(), click(282, 247), click(282, 247)}, true},
};

class FarewellEarlySpace : public testing::TestWithParam<EarlyCase> {};

TEST_P(FarewellEarlySpace, EndsAtOnceOnlyWhenASpaceIsQueued) {
    const EarlyCase& c = GetParam();
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, c.on_the_way);
    EXPECT_EQ(sim.ended(), c.ends_at_once);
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
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

TEST(FarewellScreen, EveryUserKeyIsOff) {
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, {up(), enter(), left(), enter()});
    ASSERT_TRUE(farewell_showing(sim));
    for (int n = platform::FIRST_USER_KEY; n <= platform::LAST_USER_KEY; ++n) {
        EXPECT_EQ(platform::user_key(n).state, platform::TrapState::off) << "user key " << n;
    }
}

}  // namespace
