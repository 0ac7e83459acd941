// The main menu driven as a player drives it: grey arrows, Enter and left
// presses, on the headless host.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/settings.hpp"
#include "dialogs/dialogs.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "shell/scene.hpp"
#include "shell/shell.hpp"
#include "solo/solo.hpp"
#include "support/sim.hpp"

namespace {

using namespace scene;

// Two names that differ only in punctuation would come out the same, and test names within a suite
// must be unique. "up, down and enter at once" becomes up__down_and_enter_at_once, with one
// underscore for each replaced character.
std::string case_name(const char* text) {
    std::string n;
    for (const char ch : std::string(text)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
}

// ---- Moving the selection without activating anything -------------------------

struct SelectCase {
    const char* name;
    // The strings are played one after another. Within one string, inputs joined by a semicolon
    // arrive at the same moment, which is what the "at once" cases rely on.
    std::vector<std::string> acts;
    int selected;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

// Each case starts on item 1 of a fresh menu. The items are centred at y 182, 214, 246 and 278, 32
// apart. Item 2 takes presses from x 251 to 399 and y 205 to 223; its frame lines at x 250 and 400
// and at y 204 and 224 belong to no item. In "down up down at once" the second Down merges with
// the first, so the selection goes 1, 2, 1. In "four ups at once" a single Up is left, which wraps
// from 1 to 4.
const std::vector<SelectCase> SELECT_CASES = {
    {"nothing", {}, 1},
    {"down", {"key Down"}, 2},
    {"down three times", {"key Down", "key Down", "key Down"}, 4},
    {"down from exit game wraps", {"key Down", "key Down", "key Down", "key Down"}, 1},
    {"up from the first item wraps", {"key Up"}, 4},
    {"up twice", {"key Up", "key Up"}, 3},
    {"down then up", {"key Down", "key Up"}, 1},
    {"up wraps back down", {"key Up", "key Down"}, 1},
    // Keys the menu does not take.
    {"keypad 2 is no down arrow", {"key KP_2"}, 1},
    {"keypad 8 is no up arrow", {"key Up", "key KP_8"}, 4},
    {"the digit row's 2 is no down arrow either", {"key 2"}, 1},
    {"shift with grey down", {"key shift+Down"}, 1},
    {"right shift with grey up", {"key rshift+Up"}, 1},
    {"ctrl with grey down", {"key ctrl+Down"}, 1},
    {"grey down with num lock on", {"key Num_Lock", "key Down"}, 1},
    {"grey left and right", {"key Left", "key Right"}, 1},
    {"space and a letter", {"key space", "key a"}, 1},
    // Keys arriving at one moment are delivered one after another, and the
    // frame ends where the selection ends; presses of one key that arrive
    // before it is delivered are one press.
    {"two downs at once are one", {"key Down ; key Down"}, 2},
    {"down up down at once", {"key Down ; key Up ; key Down"}, 1},
    {"up down at once", {"key Up ; key Down"}, 1},
    {"four ups at once are one", {"key Up ; key Up ; key Up ; key Up"}, 4},
    {"down at once with a press on item 4", {"key Down ; click 325 278"}, 4},
    // Presses: one on another item selects it, anything else changes nothing.
    {"press on item 2", {"click 325 214"}, 2},
    {"press on item 3", {"click 325 246"}, 3},
    {"press on item 4", {"click 325 278"}, 4},
    {"press just inside item 2 top left", {"click 251 205"}, 2},
    {"press just inside item 2 bottom right", {"click 399 223"}, 2},
    {"press on item 2 left frame line", {"click 250 214"}, 1},
    {"press on item 2 right frame line", {"click 400 214"}, 1},
    {"press on item 2 top frame line", {"click 325 204"}, 1},
    {"press on item 2 bottom frame line", {"click 325 224"}, 1},
    {"press on item 4 bottom frame line", {"click 325 288"}, 1},
    {"press between items 1 and 2", {"click 325 198"}, 1},
    {"press outside the panel", {"click 100 100"}, 1},
    {"press at the origin", {"click 0 0"}, 1},
    {"press outside keeps an arrow's choice", {"key Down", "key Down", "click 100 100"}, 3},
    {"press on item 2 then on item 4", {"click 325 214", "click 325 278"}, 4},
    {"arrow after a press", {"click 325 246", "key Up"}, 2},
    {"right button is not read", {"click 325 214 right"}, 1},
    {"two presses in one look are dropped", {"click 325 214 ; click 325 246"}, 1},
};

class MenuSelection : public testing::TestWithParam<SelectCase> {};

TEST_P(MenuSelection, FramesExactlyTheSelectedItem) {
    const SelectCase& c = GetParam();
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, c.acts);

    // Once the menu has been left, the selected item and the frames say nothing about these keys,
    // so the test stops here.
    ASSERT_TRUE(menu_showing(sim)) << "the menu was left";
    EXPECT_EQ(shell::shell_state().selected_item, c.selected);
    // The line above reads the program's own state, this one the frames. Comparing the whole list
    // also catches a frame left standing on the item selected before.
    EXPECT_EQ(framed_items(), std::vector<int>{c.selected});
    EXPECT_TRUE(sim.host_pointer_visible());
    // The drawing colour is state that outlasts the menu's drawing, so it has to be light red
    // again whichever keys or presses came before.
    EXPECT_EQ(platform::current_colour(), platform::LIGHT_RED);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuSelection, testing::ValuesIn(SELECT_CASES),
                         [](const testing::TestParamInfo<SelectCase>& info) { return case_name(info.param.name); });

// ---- The position left by an earlier screen ------------------------------------

struct StaleCase {
    int x, y;
    int selected;
};

// No key or press is sent here: the only input is the position found at start. Inside an item it
// selects that item, and elsewhere the selection is item 1.
TEST(MenuFirstPass, SelectsTheItemUnderTheLastPositionWithoutActivatingIt) {
    // The edges are the same as for presses. (250, 246) lies on item 3's left frame line and (325,
    // 256) on its bottom line, so both give item 1, while (399, 287) is the last point inside item
    // 4.
    const StaleCase cases[] = {
        {0, 0, 1}, {325, 182, 1}, {325, 214, 2}, {325, 246, 3}, {325, 278, 4},
        {250, 246, 1}, {325, 256, 1}, {399, 287, 4}, {600, 400, 1},
    };
    for (const StaleCase& c : cases) {
        sim::Sim sim;
        // The registers are set after the simulator is made and before the program starts, so the
        // menu's first pass finds them filled. As with the DOS mouse driver, cx holds the column
        // and dx the row.
        platform::mouse_registers().cx = static_cast<std::int16_t>(c.x);
        platform::mouse_registers().dx = static_cast<std::int16_t>(c.y);
        sim.start(shell::shell_restart);
        // The menu must still be there even when the position lies on an item: a position is not a
        // press.
        EXPECT_TRUE(menu_showing(sim)) << c.x << ", " << c.y;
        EXPECT_EQ(shell::shell_state().selected_item, c.selected) << c.x << ", " << c.y;
        EXPECT_EQ(framed_items(), std::vector<int>{c.selected}) << c.x << ", " << c.y;
    }
}

// ---- Activation ------------------------------------------------------------------

enum class Screen { menu, exit_box, two_player, one_player_keypad, one_player_mouse };

void PrintTo(Screen s, std::ostream* os) {
    // The names are picked by the enumerator's number, so they must stay in the order of Screen.
    static const char* const names[] = {"menu", "exit box", "two-player game", "one-player keypad game",
                                        "one-player mouse game"};
    *os << names[static_cast<int>(s)];
}

// Tells the screen by what is on it. The exit box is asked for first, so an open box counts as the
// box whether or not the menu can still be read around it.
Screen screen_of(const sim::Sim& sim) {
    if (box_state(EXIT_TITLE) != Box::closed) return Screen::exit_box;
    if (menu_showing(sim)) return Screen::menu;
    // Both kinds of game carry FIRST PLAYER on row 3 from column 5. COMPUTER on the same row from
    // column 67 marks the one-player game.
    if (sim.text_at(3, 5, 12) == "FIRST PLAYER") {
        if (sim.text_at(3, 67, 8) == "COMPUTER") {
            // Whatever is not "with mouse" on row 12 counts as the keypad game, so that answer
            // does not prove the keypad's own text is there.
            return sim.text_at(12, 5, 10) == "with mouse" ? Screen::one_player_mouse : Screen::one_player_keypad;
        }
        return Screen::two_player;
    }
    return Screen::menu;  // not reached by any case; fails the comparison below as a mismatch
}

struct ActivateCase {
    const char* name;
    std::vector<std::string> acts;
    Screen screen;
};

void PrintTo(const ActivateCase& c, std::ostream* os) { *os << c.name; }

// Item 1 is framed from the start, so one press starts it, while another item needs one press to
// select it and a second to start it. In "three downs and enter at once" the Downs count as one,
// the selection moves from 1 to 2, and Enter starts the two-player game. The press at y 268 falls
// on the top frame line of item 4, which is no part of the item even while it is framed.
const std::vector<ActivateCase> ACTIVATE_CASES = {
    {"enter on item 1", {"key Return"}, Screen::one_player_keypad},
    {"press on the framed item 1", {"click 325 182"}, Screen::one_player_keypad},
    {"first press on item 2 only selects it", {"click 325 214"}, Screen::menu},
    {"second press on item 2 starts it", {"click 325 214", "click 325 214"}, Screen::two_player},
    {"enter after down", {"key Down", "key Return"}, Screen::two_player},
    {"enter after a press outside", {"key Up", "click 100 100", "key Return"}, Screen::exit_box},
    {"press on item 4 twice", {"click 325 278", "click 325 278"}, Screen::exit_box},
    {"press on a frame line of the framed item", {"key Up", "click 325 268"}, Screen::menu},
    // Enter arriving together with an arrow acts on the item the arrow
    // moved to.
    {"down and enter at once", {"key Down ; key Return"}, Screen::two_player},
    {"up and enter at once", {"key Up ; key Return"}, Screen::exit_box},
    {"down from item 3 and enter at once", {"key Down", "key Down", "key Down ; key Return"}, Screen::exit_box},
    {"three downs and enter at once", {"key Down ; key Down ; key Down ; key Return"},
     Screen::two_player},
    {"up, down and enter at once", {"key Up ; key Down ; key Return"}, Screen::one_player_keypad},
    {"enter with num lock on does nothing", {"key Num_Lock", "key Return"}, Screen::menu},
    {"shift enter does nothing", {"key shift+Return"}, Screen::menu},
    {"keypad enter does nothing", {"key KP_Enter"}, Screen::menu},
};

class MenuActivation : public testing::TestWithParam<ActivateCase> {};

TEST_P(MenuActivation, StartsTheFramedItem) {
    const ActivateCase& c = GetParam();
    sim::Sim sim;
    sim.start(shell::shell_restart);
    play(sim, c.acts);
    EXPECT_EQ(screen_of(sim), c.screen);
    // Choosing exit only opens the box; the program has to go on running until that is answered.
    EXPECT_FALSE(sim.ended());
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuActivation, testing::ValuesIn(ACTIVATE_CASES),
                         [](const testing::TestParamInfo<ActivateCase>& info) { return case_name(info.param.name); });

TEST(MenuActivation, OnePlayerModeFollowsTheControlSetting) {
    struct Case {
        std::string file;
        Screen screen;
    };
    // Only a value of exactly 2 gives the mouse. A space in front does not matter, but "2.5" and
    // "-2" give the keypad, so the number must be neither cut to a whole one nor stripped of its
    // sign.
    const Case cases[] = {
        {"", Screen::one_player_keypad},  {"0", Screen::one_player_keypad}, {"1", Screen::one_player_keypad},
        {"2", Screen::one_player_mouse},  {" 2", Screen::one_player_mouse}, {"2.5", Screen::one_player_keypad},
        {"3", Screen::one_player_keypad}, {"-2", Screen::one_player_keypad},
    };
    for (const Case& c : cases) {
        sim::Sim sim;
        sim.write_file("data.DAT", c.file);
        sim.start(shell::shell_restart);
        // Item 1, the one-player game, is framed at the start, so Enter alone is enough.
        sim.enter();
        sim.settle();
        EXPECT_EQ(screen_of(sim), c.screen) << '"' << c.file << '"';
        EXPECT_TRUE(game::series().mode_marker) << '"' << c.file << '"';
        // Esc gives the game up, whichever control plays it.
        const platform::UserKeyView esc = platform::user_key(24);
        EXPECT_TRUE(esc.defined);
        // A shift byte of 0 stands for Esc without a modifier.
        EXPECT_EQ(esc.shift_byte, 0);
        EXPECT_EQ(esc.scan_code, sim::scan::ESC);
        // The handler is compared by address, so the mouse game and the keypad game must both
        // install this very function.
        EXPECT_EQ(esc.handler, &solo::give_up_solo) << '"' << c.file << '"';
    }
}

// ---- The control-setup hand-off ----------------------------------------------

enum class ControlsFile { absent, executable, not_executable, directory };

struct HandOffCase {
    const char* name;
    ControlsFile file;
    std::vector<std::string> acts;
};

void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

// The cases reach item 3 by different ways: two Downs go 1, 2, 3, two Ups wrap 1, 4, 3, and with
// the mouse the first press selects and the second starts.
const std::vector<HandOffCase> HAND_OFF_CASES = {
    {"absent by keys", ControlsFile::absent, {"key Down", "key Down", "key Return"}},
    {"absent by mouse", ControlsFile::absent, {"click 325 246", "click 325 246"}},
    {"a directory", ControlsFile::directory, {"key Down", "key Down", "key Return"}},
    {"not executable", ControlsFile::not_executable, {"key Up", "key Up", "key Return"}},
    {"present by keys", ControlsFile::executable, {"key Down", "key Down", "key Return"}},
    {"present by mouse", ControlsFile::executable, {"click 325 246", "click 325 246"}},
};

class ControlSetupHandOff : public testing::TestWithParam<HandOffCase> {};

TEST_P(ControlSetupHandOff, HandsOverOrReportsTheFailure) {
    const HandOffCase& c = GetParam();
    sim::Sim sim;
    // The 2 and 127 spaces fill the first 128-byte record, and the 3 begins a second one. The last
    // line of the test wants all 129 bytes back, so a rewrite of the first record alone would
    // show.
    const std::string settings = "2" + std::string(127, ' ') + "3";
    sim.write_file("data.DAT", settings);
    const auto path = std::filesystem::path(sim.directory()) / "controls.exe";
    switch (c.file) {
        case ControlsFile::absent:
            break;
        case ControlsFile::executable:
            // The script must be made executable as well as written, since the permission is what
            // separates this case from the next.
            sim.write_file("controls.exe", "#!/bin/sh\nexit 0\n");
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            break;
        case ControlsFile::not_executable:
            sim.write_file("controls.exe", "#!/bin/sh\nexit 0\n");
            // The file is there and readable but lacks the execute permission, so the hand-over
            // fails for another reason than a missing file.
            std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            break;
        case ControlsFile::directory:
            std::filesystem::create_directory(path);
            break;
    }
    sim.start(shell::shell_restart);
    play(sim, c.acts);

    // A hand-over counts as the end of the program. The name handed over is relative, so it only
    // finds the right file together with the directory, which is why both are checked.
    if (c.file == ControlsFile::executable) {
        EXPECT_TRUE(sim.ended());
        EXPECT_EQ(sim.handed_over_to(), std::optional<std::string>("./controls.exe"));
        EXPECT_EQ(std::filesystem::path(sim.handed_over_in_directory()), std::filesystem::path(sim.directory()));
    } else {
        // The report stays until a key is pressed; the program does not go
        // back to the menu.
        ASSERT_FALSE(sim.ended());
        EXPECT_FALSE(menu_showing(sim));
        // An absent file and a directory are both reported as not found. For a file that may not
        // be executed the test leaves the wording open.
        if (c.file != ControlsFile::not_executable) {
            EXPECT_NE(row_with("File not found"), 0);
        }
        // Rows count from 1, and row_with gives 0 when no row holds the text.
        const int last = row_with("Hit any key to return to system");
        ASSERT_NE(last, 0);
        // The prompt must be the last thing on the screen, so nothing of the menu may be left
        // below it.
        for (int row = last + 1; row <= platform::TEXT_ROWS; ++row) {
            EXPECT_TRUE(row_blank(row)) << "row " << row;
        }
        // The letter A means nothing to the menu, so it stands for any key here.
        sim.key(sim::scan::A);
        sim.settle();
        EXPECT_TRUE(sim.ended());
        // The failed hand-over must show in the exit status, unlike the farewell screen's ordinary
        // end with 0.
        EXPECT_NE(sim.exit_status(), 0);
        EXPECT_FALSE(sim.handed_over_to().has_value());
    }
    // Checked on both paths: neither the hand-over nor its failure may touch the settings.
    EXPECT_EQ(sim.read_file("data.DAT"), settings);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlSetupHandOff, testing::ValuesIn(HAND_OFF_CASES),
                         [](const testing::TestParamInfo<HandOffCase>& info) { return case_name(info.param.name); });

}  // namespace
