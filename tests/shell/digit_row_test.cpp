// The digit row of the main block plays as the keypad in the game, for the
// keyboards without one: played from the title screen as a player plays,
// every line with the digit row gives the screen and the board that the
// same line with the keypad's digits gives, whatever the locks and
// modifiers, in both modes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/game_test_support.hpp"
#include "platform/input.hpp"
#include "shell/shell.hpp"
#include "support/case_name.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

namespace {

struct DigitRowCase {
    const char* name;
    std::pair<int, const char*> record;  // one record of data.DAT: the controls, the level
    std::vector<std::string> lines;      // with the keypad's digits
    const char* board;                   // the board at the end
};

void PrintTo(const DigitRowCase& c, std::ostream* os) { *os << c.name; }

// (The computer plays level 1 with the time of day frozen: the same answers
// in both runs.)
const DigitRowCase CASES[] = {
    {"a drawn one-player game", {2, "1"},
     {"key Return", "key KP_5", "key KP_1", "key KP_3", "key KP_8", "key KP_4"}, "OXO XXO XOX"},
    {"Num Lock on: no move until it is off again", {2, "1"},
     {"key Return", "key Num_Lock", "key KP_5", "key KP_1", "key Num_Lock", "key KP_5"}, "... .X. .O."},
    {"Shift held: no move", {2, "1"}, {"key Return", "key shift+KP_5", "key rshift+KP_9", "key KP_7"},
     "X.. ... .O."},
    {"the give-up question takes no digit", {2, "1"},
     {"key Return", "key Escape", "key KP_5", "key Return", "key KP_5"}, "... .X. .O."},
    {"the keypad player of a two-player game", {1, "1"},
     {"key Down", "key Return", "key KP_7", "click 310 250", "key KP_8", "click 430 370", "key KP_9"},
     "XXX .O. ..O"},
};

// The line with the main block's digit keys for the keypad's.
std::string with_digit_row(const std::string& line) {
    std::string out = line;
    for (auto at = out.find("KP_"); at != std::string::npos; at = out.find("KP_", at)) {
        if (at + 3 < out.size() && out[at + 3] >= '1' && out[at + 3] <= '9') {
            out.erase(at, 3);
        } else {
            at += 3;
        }
    }
    return out;
}

struct Seen {
    std::vector<std::vector<std::uint8_t>> screens;  // after every line
    std::string board;
};

Seen play(const DigitRowCase& c, bool digit_row) {
    sim::Sim s({.frozen_time_of_day = true});
    std::string record(128, ' ');
    record.replace(0, 1, c.record.second);
    s.write_file("data.DAT", std::string(128 * static_cast<std::size_t>(c.record.first - 1), ' ') + record);
    s.start(shell::shell_restart);
    Seen seen;
    for (const std::string& line : c.lines) {
        script::play_line(s, digit_row ? with_digit_row(line) : line);
        seen.screens.emplace_back(s.screen().pixels.begin(), s.screen().pixels.end());
    }
    seen.board = game_test::board_picture();
    return seen;
}

class DigitRow : public ::testing::TestWithParam<DigitRowCase> {};

TEST_P(DigitRow, PlaysAsTheKeypad) {
    const DigitRowCase& c = GetParam();
    const Seen keypad = play(c, false);
    const Seen row = play(c, true);
    EXPECT_EQ(keypad.board, c.board) << "the keypad's own game";
    EXPECT_EQ(row.board, c.board) << "the digit row's game";
    ASSERT_EQ(row.screens.size(), keypad.screens.size());
    for (std::size_t i = 0; i < row.screens.size(); ++i) {
        EXPECT_TRUE(row.screens[i] == keypad.screens[i]) << "the screens part after " << with_digit_row(c.lines[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DigitRow, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return sim::case_name(info.param.name, info.index); });

// The digits' own codes reach the keyboard queue only where nothing takes
// them as the keypad: off at start (the control-setup program types them
// into names), as the keypad's digits once the game switches it on.
TEST(DigitRowSwitch, TheQueueTypesDigitsOnlyWhileOff) {
    sim::Sim s;
    struct Case {
        bool as_keypad;
        bool num_lock;
        std::string typed;  // what read_key gives for the digit key 7
    };
    const Case cases[] = {
        {false, false, "7"},
        {false, true, "7"},
        {true, false, std::string("\0\x47", 2)},  // keypad 7 with Num Lock off: Home, no character
        {true, true, "7"},
    };
    for (const Case& c : cases) {
        platform::reset_input_state();
        platform::set_digit_row_as_keypad(c.as_keypad);
        if (c.num_lock) platform::key_arrival({platform::SCAN_NUM_LOCK, false, 0});
        platform::key_arrival({0x08, false, 0});
        EXPECT_EQ(platform::read_key(), c.typed) << "as keypad " << c.as_keypad << ", Num Lock " << c.num_lock;
    }
    platform::reset_input_state();
    platform::key_arrival({0x08, false, 0});
    EXPECT_EQ(platform::read_key(), "7") << "a fresh start types the digit";
}

}  // namespace
