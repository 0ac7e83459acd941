// User keys, the keyboard queue and the mouse driver, driven directly
// through the arrival side the hosts use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "support/case_name.hpp"
#include "support/manual_host.hpp"

namespace {

using namespace platform;

// These tests feed input by hand.
using StillHost = sim::ManualHost;

// Feeds key presses and mouse events in by hand and checks what the input layer makes of them. A
// press either queues an event for a matching user key that is on, which poll_events later hands
// to its handler, or goes to the keyboard queue for read_key. Mouse events are read back through
// numbered driver calls on one shared set of registers. Handlers note their runs in this log,
// which stands outside the fixture because they are plain functions or lambdas without captures.
std::vector<std::string> calls_;

// Gives each test a hand-driven host and a fresh input state. The input functions are free
// functions, so without the reset in SetUp one test's keys and presses would meet the next test.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_host(&host_);
        reset_input_state();
        calls_.clear();
    }
    // Runs before host_ is destroyed, so the input layer is not left pointing at a dead host.
    void TearDown() override { set_host(nullptr); }

    // Only makes the key arrive. A handler runs no sooner than the next poll_events, so tests can
    // look at the queued state in between.
    static void press(std::uint8_t scan, bool extended = false, std::uint8_t modifiers = 0) {
        key_arrival(KeyPress{scan, extended, modifiers});
    }

    StillHost host_;
};

// ---- Matching ---------------------------------------------------------------

struct MatchCase {
    const char* what;
    // Compared with the state of the press: 0x80 asks for an extended key, 0 for a plain key with
    // no Shift, Ctrl, Alt or lock active.
    std::uint8_t key_shift;  // code of user key 16
    std::uint8_t key_scan;
    std::uint8_t scan;  // the press
    bool extended;
    std::uint8_t modifiers;
    const char* locks;  // "N" Num Lock on, "C" Caps Lock on
    // True if user key 16 takes the press; false if it must land in the keyboard queue instead.
    bool taken;
    friend void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.what; }
};

class MatchTest : public InputTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchTest, PressIsTakenExactlyWhenTheCodeIsEqual) {
    const MatchCase& c = GetParam();
    define_user_key(16, c.key_shift, c.key_scan);
    bind_user_key(16, +[] {});
    enable_user_key(16);
    // Locks are set by pressing their keys, one toggle for each letter, so "NN" ends with Num Lock
    // off. These presses type nothing, so they do not disturb the queue length checked below.
    for (const char* l = c.locks; *l; ++l) press(*l == 'N' ? SCAN_NUM_LOCK : SCAN_CAPS_LOCK);
    press(c.scan, c.extended, c.modifiers);
    EXPECT_EQ(user_key(16).queued, c.taken) << c.what;
    // A press goes to one place, never both: taken means an empty keyboard queue, not taken means
    // one key in it.
    EXPECT_EQ(keyboard_queue_length(), c.taken ? 0 : 1) << c.what;
}

// The cases come in near pairs that differ in one part of the code. Scan code 80 matches shift
// code 0x80 only as the extended key, and an active lock alone is enough to spoil a match with
// shift code 0. The two Shift keys count as the same.
INSTANTIATE_TEST_SUITE_P(
    Codes, MatchTest,
    ::testing::Values(
        MatchCase{"grey Down matches its extended code", 0x80, 80, 80, true, 0, "", true},
        MatchCase{"keypad 2 is not grey Down", 0x80, 80, 80, false, 0, "", false},
        MatchCase{"grey Down is not keypad 2", 0, 80, 80, true, 0, "", false},
        MatchCase{"keypad 1 with Num Lock off", 0, 79, 79, false, 0, "", true},
        MatchCase{"keypad 1 with Num Lock on", 0, 79, 79, false, 0, "N", false},
        MatchCase{"Enter with Caps Lock on", 0, 28, 28, false, 0, "C", false},
        MatchCase{"Num Lock toggled twice is off again", 0, 79, 79, false, 0, "NN", true},
        MatchCase{"Shift+Enter", 0, 28, 28, false, SHIFT_LEFT, "", false},
        MatchCase{"Ctrl+Enter", 0, 28, 28, false, SHIFT_CTRL, "", false},
        MatchCase{"Alt+Esc", 0, 1, 1, false, SHIFT_ALT, "", false},
        MatchCase{"grey Up with Shift", 0x80, 72, 72, true, SHIFT_RIGHT, "", false},
        MatchCase{"a left-Shift code matches the right Shift", 0x02, 30, 30, false, SHIFT_RIGHT, "", true},
        MatchCase{"a right-Shift code matches the left Shift", 0x01, 30, 30, false, SHIFT_LEFT, "", true}),
    [](const auto& info) { return sim::case_name(info.param.what, info.index); });

TEST_F(InputTest, ResetKeyboardTogglesMakesShiftByteZeroCodesMatchAgain) {
    define_user_key(15, 0, 79);
    bind_user_key(15, +[] {});
    enable_user_key(15);
    press(SCAN_NUM_LOCK);
    press(SCAN_CAPS_LOCK);
    // Without this check the test could pass even if the lock presses had no effect.
    ASSERT_TRUE(num_lock_on());
    reset_keyboard_toggles();
    press(79);
    EXPECT_TRUE(user_key(15).queued);
}

TEST_F(InputTest, LowerKeyThatIsOffIsSkippedForAHigherOneWithTheSameCode) {
    define_user_key(16, 0, 28);
    define_user_key(18, 0, 28);
    bind_user_key(16, +[] { calls_.push_back("16"); });
    bind_user_key(18, +[] { calls_.push_back("18"); });
    // Key 16 is defined, bound and first in number, so only its being off can send the press on to
    // key 18.
    disable_user_key(16);
    enable_user_key(18);
    press(28);
    poll_events();
    EXPECT_EQ(calls_, (std::vector<std::string>{"18"}));
    // With both on, the lower key wins.
    enable_user_key(16);
    press(28);
    poll_events();
    EXPECT_EQ(calls_, (std::vector<std::string>{"18", "16"}));
}

// ---- Delivery -------------------------------------------------------------------

TEST_F(InputTest, OneDeliveryPerPollInArrivalOrderAndMergedPresses) {
    define_user_key(16, 0x80, 80);
    define_user_key(17, 0x80, 72);
    bind_user_key(16, +[] { calls_.push_back("down"); });
    bind_user_key(17, +[] { calls_.push_back("up"); });
    enable_user_key(16);
    enable_user_key(17);
    // Up belongs to key 17 and still comes before Down on key 16: arrival order decides between
    // waiting events, not the key number.
    press(72, true);
    press(80, true);
    press(72, true);  // merges with the first Up
    poll_events();
    EXPECT_EQ(calls_, (std::vector<std::string>{"up"}));
    poll_events();
    EXPECT_EQ(calls_, (std::vector<std::string>{"up", "down"}));
    // Had the second Up been kept as an event of its own, this third poll would deliver it.
    poll_events();
    EXPECT_EQ(calls_.size(), 2u);
}

// Presses that arrive while the Down handler runs: the handler drives the
// arrival side itself, as a host would between two of its steps.
int g_down_runs = 0;
// Set by the test before each round; down_handler reads it in its first run only.
int g_presses_inside = 0;
// Feeds presses in its first run only. If it did so in each run, every delivery would leave
// another press behind and the count would never settle.
void down_handler() {
    ++g_down_runs;
    if (g_down_runs == 1) {
        for (int i = 0; i < g_presses_inside; ++i) key_arrival(KeyPress{80, true, 0});
        poll_events();  // held: nothing is delivered inside
    }
}

TEST_F(InputTest, PressesDuringItsOwnHandlerAreRememberedAsOne) {
    for (int presses : {1, 2, 3}) {
        // SetUp runs once for the whole test, so each round has to reset the state itself.
        reset_input_state();
        g_down_runs = 0;
        g_presses_inside = presses;
        define_user_key(16, 0x80, 80);
        bind_user_key(16, down_handler);
        enable_user_key(16);
        press(80, true);
        poll_events();
        EXPECT_EQ(g_down_runs, 1) << presses;
        EXPECT_EQ(user_key(16).state, TrapState::on);
        // The remembered press is delivered right after the handler returned.
        poll_events();
        // The total is 2 whether 1, 2 or 3 presses came in: one run for the first press and one
        // for all those remembered.
        EXPECT_EQ(g_down_runs, 2) << presses;
        poll_events();
        EXPECT_EQ(g_down_runs, 2) << presses;
    }
}

void nested_inner() { calls_.push_back("inner"); }
// While this runs its own key is held, but key 18 is still on, so the poll in the middle runs
// nested_inner to its end before the last entry is logged.
void nested_outer() {
    calls_.push_back("outer begins");
    key_arrival(KeyPress{28, false, 0});
    poll_events();
    calls_.push_back("outer ends");
}

TEST_F(InputTest, AnotherKeysHandlerNestsInsideARunningOne) {
    define_user_key(16, 0x80, 80);
    define_user_key(18, 0, 28);
    bind_user_key(16, nested_outer);
    bind_user_key(18, nested_inner);
    enable_user_key(16);
    enable_user_key(18);
    press(80, true);
    poll_events();
    EXPECT_EQ(calls_, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
    // The depth must be back at 0, since both handlers returned normally.
    EXPECT_EQ(handler_depth(), 0);
}

TEST_F(InputTest, HandlerThatDisablesItsKeyLeavesItOff) {
    define_user_key(16, 0x80, 80);
    bind_user_key(16, +[] {
        disable_user_key(16);
        key_arrival(KeyPress{80, true, 0});
    });
    enable_user_key(16);
    press(80, true);
    poll_events();
    // A handler's return normally turns its key on again; a disable made inside the handler has to
    // outlast that return.
    EXPECT_EQ(user_key(16).state, TrapState::off);
    EXPECT_FALSE(user_key(16).queued);
    // The press made while the key was off went to the keyboard queue.
    EXPECT_EQ(read_key(), std::string("\0P", 2));
}

TEST_F(InputTest, DisableDropsAQueuedEventAndItsPendingPress) {
    define_user_key(15, 0, 79);
    bind_user_key(15, +[] { calls_.push_back("15"); });
    enable_user_key(15);
    press(79);
    disable_user_key(15);
    // Enabling again must not bring the dropped press back. If it had survived the disable, the
    // poll below would log "15".
    enable_user_key(15);
    poll_events();
    EXPECT_TRUE(calls_.empty());
}

// Fills all user keys with bindings that must not fire, then switches to a plan of two keys and
// checks each key's state, its waiting event and a fresh press.
TEST_F(InputTest, EnableOnlyLeavesThePlanOnAndEveryOtherKeyOffWithItsPressesDropped) {
    // A screen behind: every user key on, two of them with a queued press.
    for (int n = FIRST_USER_KEY; n <= LAST_USER_KEY; ++n) {
        // Gives each key its own scan code, counting up from 0x10: key 15 gets 0x10 and key 25
        // gets 0x10 + 10 = 0x1A.
        define_user_key(n, 0, static_cast<std::uint8_t>(0x10 + n - FIRST_USER_KEY));
        bind_user_key(n, +[] { calls_.push_back("behind"); });
        enable_user_key(n);
    }
    press(0x10);  // user key 15
    press(0x1A);  // user key 25, the last
    // The new screen's plan, listed out of order.
    constexpr KeyBinding PLAN[] = {
        {LIST_KEY_3, SHIFT_EXTENDED, SCAN_DOWN, +[] { calls_.push_back("plan"); }},
        {LIST_KEY_1, SHIFT_EXTENDED, SCAN_UP, +[] { calls_.push_back("plan"); }},
    };
    bind_keys(PLAN);
    enable_only(PLAN);
    for (int n = FIRST_USER_KEY; n <= LAST_USER_KEY; ++n) {
        const bool in_plan = n == LIST_KEY_1 || n == LIST_KEY_3;
        EXPECT_EQ(user_key(n).state, in_plan ? TrapState::on : TrapState::off) << "user key " << n;
        EXPECT_FALSE(user_key(n).queued) << "user key " << n;
    }
    poll_events();
    EXPECT_TRUE(calls_.empty());
    // Shows that the plan's keys do work, so the empty log above comes from dropped events and not
    // from keys that are dead.
    press(SCAN_DOWN, true);
    poll_events();
    EXPECT_EQ(calls_, std::vector<std::string>{"plan"});
}

// Where a press goes is settled on arrival. Turning the key on afterwards does not pull the press
// back out of the keyboard queue.
TEST_F(InputTest, PressOfAKeyThatIsOffIsReadLaterByReadKey) {
    define_user_key(24, 0, 1);
    bind_user_key(24, +[] { calls_.push_back("esc"); });
    press(1);
    enable_user_key(24);
    poll_events();
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(read_key(), "\x1b");
}

// ---- The keyboard queue ------------------------------------------------------------

struct TypedCase {
    const char* what;
    std::uint8_t scan;
    bool extended;
    std::uint8_t modifiers;
    const char* locks;
    // A std::string and not a C string, because keys without a character give a zero byte first,
    // which would end a C string at once.
    std::string expected;
    friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.what; }
};

class TypedTest : public InputTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedTest, ReadKeyGivesTheCharacterOrZeroAndTheScanCode) {
    const TypedCase& c = GetParam();
    for (const char* l = c.locks; *l; ++l) press(*l == 'N' ? SCAN_NUM_LOCK : SCAN_CAPS_LOCK);
    press(c.scan, c.extended, c.modifiers);
    EXPECT_EQ(read_key(), c.expected) << c.what;
    // The second read must find nothing, so one press leaves exactly one key in the queue.
    EXPECT_EQ(read_key(), "") << c.what;
}

// The second byte of a two-byte answer is the scan code itself: 71 is 'G', 75 is 'K' and 45 is
// '-'. Shift undoes Caps Lock for letters and Num Lock on the keypad, Caps Lock leaves digits
// alone, and the grey keys ignore Num Lock.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedTest,
    ::testing::Values(TypedCase{"space", 57, false, 0, "", " "}, TypedCase{"a", 30, false, 0, "", "a"},
                      TypedCase{"Shift a", 30, false, SHIFT_LEFT, "", "A"},
                      TypedCase{"Caps a", 30, false, 0, "C", "A"},
                      TypedCase{"Caps Shift a", 30, false, SHIFT_RIGHT, "C", "a"},
                      TypedCase{"Caps 1", 2, false, 0, "C", "1"},
                      TypedCase{"Ctrl c", 46, false, SHIFT_CTRL, "", "\x03"},
                      TypedCase{"Alt x", 45, false, SHIFT_ALT, "", std::string("\0-", 2)},
                      TypedCase{"Enter", 28, false, 0, "", "\r"},
                      TypedCase{"keypad 7, Num Lock off", 71, false, 0, "", std::string("\0G", 2)},
                      TypedCase{"keypad 7, Num Lock on", 71, false, 0, "N", "7"},
                      TypedCase{"keypad 7, Num Lock on and Shift", 71, false, SHIFT_LEFT, "N", std::string("\0G", 2)},
                      TypedCase{"grey Home", 71, true, 0, "N", std::string("\0G", 2)},
                      TypedCase{"grey Left", 75, true, 0, "", std::string("\0K", 2)},
                      TypedCase{"F1", 59, false, 0, "", std::string("\0;", 2)},
                      TypedCase{"keypad Enter", 28, true, 0, "", "\r"},
                      TypedCase{"keypad divide", 53, true, 0, "", "/"}),
    [](const auto& info) { return sim::case_name(info.param.what, info.index); });

// Other tests rely on this when they press lock keys first and then count or read the queue.
TEST_F(InputTest, ModifierAndLockKeysTypeNothing) {
    for (std::uint8_t scan : {0x2A, 0x36, 0x1D, 0x38, 0x3A, 0x45, 0x46}) press(scan);
    press(0x1D, true);
    press(0x38, true);
    EXPECT_EQ(keyboard_queue_length(), 0);
}

TEST_F(InputTest, KeyboardQueueHoldsFifteenKeysInTypingOrderAndDropsTheRest) {
    // Runs twice over ten neighbouring scan codes. The first 15 presses are kept, the whole row
    // and then its first five letters, and the last five are lost.
    for (int i = 0; i < 20; ++i) press(static_cast<std::uint8_t>(0x10 + (i % 10)));
    EXPECT_EQ(keyboard_queue_length(), 15);
    std::string typed;
    for (std::string k = read_key(); !k.empty(); k = read_key()) typed += k;
    EXPECT_EQ(typed, "qwertyuiopqwert");
}

// ---- Mouse driver -------------------------------------------------------------------

MouseRegisters call(std::int16_t function, std::int16_t bx = 0) {
    // Sets ax and bx but leaves cx and dx as the previous call left them, which the reset test
    // depends on. The result is a copy, so a later call does not change it.
    MouseRegisters& r = mouse_registers();
    r.ax = function;
    r.bx = bx;
    mouse_call(r);
    return r;
}

TEST_F(InputTest, FunctionFiveCountsPressesPerButtonAndKeepsTheLastPosition) {
    mouse_button(0, true, 10, 20);
    mouse_button(0, false, 10, 20);
    mouse_button(0, true, 30, 40);
    mouse_button(1, true, 50, 60);
    // The two left presses are counted and the release is not; the position is that of the latest
    // left press. In ax the left button counts 1 and the right 2, together 3.
    MouseRegisters r = call(5, 0);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 30);
    EXPECT_EQ(r.dx, 40);
    EXPECT_EQ(r.ax, 3);  // left and right are down now
    // Reading the count clears it, but the position stays.
    r = call(5, 0);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 30);
    EXPECT_EQ(r.dx, 40);
    // The right button's press is still counted after two reads of the left one.
    r = call(5, 1);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 50);
    EXPECT_EQ(r.dx, 60);
}

TEST_F(InputTest, FunctionThreeReportsButtonsDownAndPosition) {
    mouse_moved(100, 200);
    mouse_button(2, true, 101, 201);
    MouseRegisters r = call(3, 0);
    // Button 2 has the value 1 << 2 = 4. The position is 101, 201 because a button event also
    // moves the pointer.
    EXPECT_EQ(r.bx, 4);
    EXPECT_EQ(r.cx, 101);
    EXPECT_EQ(r.dx, 201);
    mouse_button(2, false, 101, 201);
    EXPECT_EQ(call(3, 0).bx, 0);
}

// A host hands positions over as it has them; over the border around the
// picture they lie off the surface and count on its nearest edge.
TEST_F(InputTest, PositionsOffTheSurfaceCountOnItsNearestEdge) {
    struct Case {
        const char* name;
        int x, y;
        std::int16_t want_x, want_y;
    };
    // The surface is 640 by 480, so x is held to 0..639 and y to 0..479, each on its own: 9999,
    // 480 becomes 639, 479.
    const Case CASES[] = {
        {"inside", 320, 240, 320, 240},
        {"the corners", 0, 0, 0, 0},
        {"the far corner", 639, 479, 639, 479},
        {"left of it", -1, 100, 0, 100},
        {"above it", 100, -5000, 100, 0},
        {"right of it", 640, 100, 639, 100},
        {"below and right", 9999, 480, 639, 479},
    };
    for (const Case& c : CASES) {
        mouse_moved(c.x, c.y);
        MouseRegisters r = call(3, 0);
        EXPECT_EQ(r.cx, c.want_x) << c.name << ": moved";
        EXPECT_EQ(r.dx, c.want_y) << c.name << ": moved";
        // Moves the pointer to a point no case expects, so the values checked next must come from
        // the button events and not from an earlier move.
        mouse_moved(1, 1);
        mouse_button(0, true, c.x, c.y);
        mouse_moved(1, 1);
        mouse_button(0, false, c.x, c.y);
        r = call(3, 0);
        EXPECT_EQ(r.cx, c.want_x) << c.name << ": released";
        EXPECT_EQ(r.dx, c.want_y) << c.name << ": released";
        // Function 5 gives the position stored with the press, so this checks that presses are
        // held to the surface as well as moves and releases.
        r = call(5, 0);
        EXPECT_EQ(r.cx, c.want_x) << c.name << ": pressed";
        EXPECT_EQ(r.dx, c.want_y) << c.name << ": pressed";
    }
}

TEST_F(InputTest, ResetHidesThePointerClearsCountsAndKeepsCxDx) {
    mouse_button(0, true, 7, 8);
    call(5, 0);  // leaves 7, 8 in cx, dx
    // Leaves a press that the reset must clear, at a position other than the 7, 8 still in the
    // registers.
    mouse_button(0, true, 9, 9);
    call(1);
    ASSERT_TRUE(pointer_shown());
    MouseRegisters r = call(0);
    EXPECT_EQ(r.ax, -1);
    EXPECT_EQ(r.cx, 7);
    EXPECT_EQ(r.dx, 8);
    EXPECT_FALSE(pointer_shown());
    // The host must have been told to hide the pointer too, not just the driver's own counter
    // changed.
    EXPECT_FALSE(host_.pointer);
    EXPECT_EQ(call(5, 0).bx, 0);
}

TEST_F(InputTest, PointerIsShownExactlyWhenTheCounterIsZero) {
    call(0);
    call(1);
    EXPECT_TRUE(host_.pointer);
    // From here the counter goes 0, -1, -2, -1, 0. Had this show raised it to 1, the single hide
    // after it would still leave the pointer visible.
    call(1);  // no higher than 0
    call(2);
    EXPECT_FALSE(host_.pointer);
    call(2);
    call(1);  // hide, hide, show: still hidden
    EXPECT_FALSE(pointer_shown());
    EXPECT_FALSE(host_.pointer);
    call(1);
    EXPECT_TRUE(host_.pointer);
}

// ---- Cost of an empty poll ------------------------------------------------------------

TEST_F(InputTest, EmptyPollsTakeHostInputOnlyNowAndThen) {
    for (int i = 0; i < 100000; ++i) poll_events();
    // Both limits matter: with no pump at all a polling loop would never see input, while fewer
    // than 100 in 100000 polls means over 1000 polls for each pump on average.
    EXPECT_GT(host_.pumps, 0);
    EXPECT_LT(host_.pumps, 100);
}

}  // namespace
