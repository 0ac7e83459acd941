// Lock presses the system makes to bring its lock state in line are told
// from the player's by the window system's times of the key messages.
#include "platform/sdl/lock_presses.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::sdl::KeyMessage;
using platform::sdl::LockPresses;

constexpr unsigned NUM = 0x90, CAPS = 0x14, DOWN = 0x28, A = 0x41;

KeyMessage press(unsigned key, std::uint32_t time) { return {key, true, key == NUM || key == CAPS, time}; }
KeyMessage release(unsigned key, std::uint32_t time) { return {key, false, key == NUM || key == CAPS, time}; }

struct Case {
    const char* name;
    std::vector<KeyMessage> messages;
    std::vector<bool> players;  // for each lock press in turn, as the host takes them
};

const Case CASES[] = {
    {"Wine's press at the first key: press, release and the key at one time",
     {press(NUM, 500), release(NUM, 500), press(DOWN, 500), release(DOWN, 580)}, {false}},
    {"both locks brought in line at once",
     {press(NUM, 500), release(NUM, 500), press(CAPS, 500), release(CAPS, 500), press(A, 500)}, {false, false}},
    {"a player's press: the release comes later",
     {press(NUM, 500), release(NUM, 590), press(DOWN, 900)}, {true}},
    {"a player's quick press, the next key later", {press(NUM, 500), release(NUM, 500), press(DOWN, 640)}, {true}},
    {"a press with the next key at its time, but released only after it",
     {press(NUM, 500), press(DOWN, 500), release(NUM, 560)}, {true}},
    {"a press whose release has not come yet", {press(NUM, 500)}, {true}},
    {"a press and release with nothing after them yet", {press(NUM, 500), release(NUM, 500)}, {true}},
    {"a held lock key repeating", {press(NUM, 500), press(NUM, 1000), press(NUM, 1033), release(NUM, 1040)},
     {true, true, true}},
    {"the player's press after Wine's", {press(NUM, 500), release(NUM, 500), press(DOWN, 500), release(DOWN, 570),
                                         press(NUM, 2000), release(NUM, 2080), press(DOWN, 2500)},
     {false, true}},
};

TEST(LockPresses, TellsTheSystemsFromThePlayers) {
    for (const Case& c : CASES) {
        LockPresses presses;
        for (const KeyMessage& m : c.messages) presses.message(m);
        for (std::size_t i = 0; i < c.players.size(); ++i) {
            EXPECT_EQ(presses.players_press(), c.players[i]) << c.name << ", lock press " << i + 1;
        }
        EXPECT_TRUE(presses.players_press()) << c.name << ": a press nothing told about is the player's";
    }
}

// A host that takes its messages late sees them all at once; the verdicts
// come from the messages' own times, whenever they are asked for.
TEST(LockPresses, AskedLateTheVerdictsKeepTheirOrder) {
    LockPresses presses;
    for (const KeyMessage& m : {press(NUM, 100), release(NUM, 170), press(NUM, 300), release(NUM, 300),
                                press(A, 300), press(CAPS, 900), release(CAPS, 960)}) {
        presses.message(m);
    }
    EXPECT_TRUE(presses.players_press());
    EXPECT_FALSE(presses.players_press());
    EXPECT_TRUE(presses.players_press());
}

}  // namespace
