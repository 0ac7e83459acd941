// The control-setup screen on the headless host: what it shows at start,
// how keys, typing and presses change it, and how it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls.hpp"
#include "controls/setup_screen.hpp"
#include "data/settings.hpp"
#include "platform/settings_folder.hpp"
#include "support/sim.hpp"

namespace {

using controls::controls_state;

// Where the screen puts things: the list's rows, the value column, and the
// highlight frame of each item (x 160..480, from 4 pixels above its row to
// the line under it).
constexpr int VALUE_COLUMN = 48;
// Columns and rows of text count from 1, and a text row is 16 pixels high.
constexpr int LABEL_COLUMN = 23;
// Indexed by the item number, which runs from 1 to 6; the 0 in front only fills the place that no
// item uses.
constexpr int ITEM_ROWS[] = {0, 7, 9, 11, 13, 16, 18};
constexpr int FRAME_LEFT = 160, FRAME_RIGHT = 480;
// For item 1 on row 7, the row's first pixel line is (7 - 1) * 16 = 96, and four above it gives
// 92.
int frame_top(int item) { return (ITEM_ROWS[item] - 1) * 16 - 4; }
// The last pixel line of row 7 is 111, so the frame of item 1 closes at 112.
int frame_bottom(int item) { return ITEM_ROWS[item] * 16; }
// A point well inside an item's frame.
std::pair<int, int> inside(int item) { return {320, (frame_top(item) + frame_bottom(item)) / 2}; }
// A status of one line goes on STATUS_ROW. A longer one also takes KEYS_ROW, in place of
// KEYS_HELP, until a shorter status gives that row back.
constexpr int KEYS_ROW = 27, STATUS_ROW = 28;
constexpr std::string_view KEYS_HELP = "Up/Down: choose   Left/Right/Enter: change   Esc: leave";

// Numbers of the 16-colour palette, as pixel() and text_colour_at() return them.
constexpr int LIGHT_RED = 12;
constexpr int BLACK = 0;
constexpr int DARK_GREY = 8, LIGHT_GREY = 7, YELLOW = 14, LIGHT_BLUE = 9, BLUE = 1;

// US layout set-1 codes of the characters the tests type.
struct Typed {
    // The key to press and whether Shift is held with it.
    std::uint8_t scan;
    bool shift;
};
Typed typed_code(char c) {
    // Each string lists a keyboard row from left to right. Scan codes go up by one along a row, so
    // the position in the string is added to the row's first code: 'e' is at 2, which gives 0x12,
    // and '0' is at 9 among the digits, which gives 0x0B.
    const std::string qrow = "qwertyuiop", arow = "asdfghjkl", zrow = "zxcvbnm", digits = "1234567890";
    const bool upper = c >= 'A' && c <= 'Z';
    // A capital shares its key with the small letter, so the search uses the small one and Shift
    // makes the difference.
    const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
    if (auto p = qrow.find(lower); p != std::string::npos) return {static_cast<std::uint8_t>(0x10 + p), upper};
    if (auto p = arow.find(lower); p != std::string::npos) return {static_cast<std::uint8_t>(0x1E + p), upper};
    if (auto p = zrow.find(lower); p != std::string::npos) return {static_cast<std::uint8_t>(0x2C + p), upper};
    if (auto p = digits.find(c); p != std::string::npos) return {static_cast<std::uint8_t>(0x02 + p), false};
    if (c == ' ') return {57, false};
    // '!' is Shift with the key of '1', hence the same code as that digit.
    if (c == '!') return {0x02, true};
    if (c == '~') return {0x29, true};
    // A character missing from this table stops the test at once, so that a wrong key is not
    // pressed unnoticed.
    throw std::invalid_argument("no key for that character in the test");
}

// Keys that type no character of their own, for use with key().
constexpr std::uint8_t BACKSPACE = 14, TAB = 15, CAPS_LOCK = 0x3A, NUM_LOCK = 0x45;

class SetupScreen : public ::testing::Test {
protected:
    // The Sim is created here and not with the fixture, because some tests call fresh() again for
    // each of their cases.
    void SetUp() override { fresh(); }

public:
    // Files the program should find have to be written before this call, since it reads them as it
    // starts.
    void start() { sim().start(controls::controls_start); }

    void type(std::string_view text) {
        for (char c : text) {
            const Typed t = typed_code(c);
            // Shift goes along as a modifier of this one key press, so it is not still held for
            // the next character.
            sim().key(t.scan, false, t.shift ? platform::SHIFT_LEFT : 0);
            // Lets the program deal with this key before the next one comes, so every check sees
            // the finished screen.
            sim().settle();
        }
    }
    // Presses a key by its code, for keys that typed_code() does not know.
    void key(std::uint8_t scan, bool extended = false) {
        sim().key(scan, extended);
        sim().settle();
    }
    void down() { sim().grey_down(); sim().settle(); }
    void up() { sim().grey_up(); sim().settle(); }
    void left() { sim().grey_left(); sim().settle(); }
    void right() { sim().grey_right(); sim().settle(); }
    void enter() { sim().enter(); sim().settle(); }
    void click(std::pair<int, int> at) { sim().click(at.first, at.second); sim().settle(); }

    // The help line of that row without the blanks round it.
    std::string help_line(int row) { return trimmed(sim().text_at(row, 19, 44)); }
    // A row of the grey field under the panel, the same way: the cells of
    // the field itself read as '?', the text's own strip as blanks.
    std::string field_line(int row) { return trimmed(sim().text_at(row, 5, 72), " ?"); }
    // Removes the given characters from both ends and keeps those inside. A line made up of
    // nothing else gives an empty string.
    static std::string trimmed(const std::string& line, const char* blanks = " ") {
        const auto first = line.find_first_not_of(blanks);
        if (first == std::string::npos) return {};
        return line.substr(first, line.find_last_not_of(blanks) - first + 1);
    }

    // The value cells of an item. In a name, '.' stands for room still left and '_' for the place
    // where typing goes on.
    std::string value(int item, int length = 9) { return sim().text_at(ITEM_ROWS[item], VALUE_COLUMN, length); }

    // Which items' frames are on the screen, judged at each frame's corner
    // the middle of its bottom line and its right edge.
    std::vector<int> framed_items() {
        std::vector<int> items;
        // All six items are checked, so a frame that was not erased when the selection moved on is
        // found too.
        for (int item = 1; item <= 6; ++item) {
            const bool corner = sim().pixel(FRAME_LEFT, frame_top(item)) == LIGHT_RED;
            const bool bottom = sim().pixel((FRAME_LEFT + FRAME_RIGHT) / 2, frame_bottom(item)) == LIGHT_RED;
            const bool right_edge = sim().pixel(FRAME_RIGHT, frame_top(item) + 5) == LIGHT_RED;
            // One red point is enough to count an item as framed. If the three points disagree,
            // the frame is only partly drawn or erased, and that fails the test by itself.
            if (corner || bottom || right_edge) items.push_back(item);
            if (corner != bottom || bottom != right_edge) ADD_FAILURE() << "frame of item " << item << " is broken";
        }
        return items;
    }

    // Puts a runnable game into the current directory. Without one, leaving the screen would end
    // in the report that no game was found, and ended() would stay false.
    void make_game_here() {
        sim().write_file("kruxola", "#!/bin/sh\n");
        ::chmod((sim().directory() + "/kruxola").c_str(), 0755);
    }

    // A fresh program in a fresh directory.
    void fresh() {
        // The old Sim is gone before the next one is built, so the two never overlap. The controls
        // state is global and does not go with the Sim, so it is reset separately.
        box_.reset();
        box_.emplace();
        controls::reset_state();
    }
    // Usable only after fresh() has run, which SetUp sees to.
    sim::Sim& sim() { return *box_; }

private:
    std::optional<sim::Sim> box_;
};

// Builds the contents of a file from pieces of text at given offsets. Gaps between them are zero
// bytes and the file ends with the last piece: {0, "2"} and {128, "3"} give 129 bytes, with zeros
// from 1 to 127.
std::string record_file(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string bytes;
    for (const auto& [offset, text] : fields) {
        // Grows the string before the text is put in, because replace() throws when the offset
        // lies behind the end.
        if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size(), '\0');
        bytes.replace(offset, text.size(), text);
    }
    return bytes;
}

// ---- What it shows at start ----------------------------------------------------

struct StartCase {
    // What the two files hold and the four values the screen must show for them.
    std::string name;
    std::string data, names;  // file contents; "-" for a missing file
    std::string controls, level, first, second;
};

TEST_F(SetupScreen, ShowsTheValuesTheFilesHoldAtStart) {
    // Besides plain files there are values with leading blanks, numbers outside the choices (7 and
    // 0, shown as KEYPAD and 1), a ten-letter name of which nine are shown, zero bytes as padding,
    // and control characters, which turn into blanks.
    const std::vector<StartCase> cases = {
        {"missing files", "-", "-", "KEYPAD   ", "1        ", ".........", "........."},
        {"mouse, level 3", record_file({{0, "2" + std::string(19, ' ')}, {128, "3    "}}),
         record_file({{256, "Ann       "}, {384, "Bob       "}}), "MOUSE    ", "3        ", "Ann......", "Bob......"},
        {"keypad, level 2, leading blank", record_file({{0, " 1"}, {128, " 2"}}), "-", "KEYPAD   ", "2        ",
         ".........", "........."},
        {"unknown numbers show what the game does", record_file({{0, "7"}, {128, "0"}}), "-", "KEYPAD   ",
         "1        ", ".........", "........."},
        {"ten letters and code-0 padding", "-", record_file({{256, "ABCDEFGHIJ"}, {384, std::string("Al\0\0\0", 5)}}),
         "KEYPAD   ", "1        ", "ABCDEFGHI", "Al......."},
        {"unprintable bytes show as blanks", "-", record_file({{256, "A\tB\x01"}, {384, "\x7f" "C"}}), "KEYPAD   ",
         "1        ", "A B......", " C......."},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in an empty directory, so "-" really means that the file is missing.
        fresh();
        if (c.data != "-") sim().write_file("data.DAT", c.data);
        if (c.names != "-") sim().write_file("DATa.DAT", c.names);
        start();
        // All nine cells are compared, so that leftovers behind a short value would be seen.
        EXPECT_EQ(sim().text_at(ITEM_ROWS[1], VALUE_COLUMN, 9), c.controls);
        EXPECT_EQ(sim().text_at(ITEM_ROWS[2], VALUE_COLUMN, 9), c.level);
        // The selected item is the first, so neither name shows the typing mark.
        EXPECT_EQ(sim().text_at(ITEM_ROWS[3], VALUE_COLUMN, 9), c.first);
        EXPECT_EQ(sim().text_at(ITEM_ROWS[4], VALUE_COLUMN, 9), c.second);
        EXPECT_FALSE(sim().ended());
    }
}

TEST_F(SetupScreen, LooksLikeTheGamesTitleScreen) {
    start();
    struct Probe {
        int x, y, colour;
    };
    // Single pixels across the border, from the left edge inwards, then from the right, then at
    // top and bottom, and last on the lines and the black ground of the panel.
    const Probe probes[] = {
        {2, 240, DARK_GREY},  {10, 240, LIGHT_GREY}, {22, 240, YELLOW}, {30, 240, DARK_GREY},
        {637, 240, DARK_GREY}, {625, 240, LIGHT_GREY}, {618, 240, YELLOW}, {610, 240, DARK_GREY},
        {320, 2, DARK_GREY},  {320, 470, LIGHT_GREY}, {320, 458, YELLOW},
        {85, 200, LIGHT_BLUE}, {88, 200, BLUE},       {100, 200, BLACK},
        {112, 200, BLUE},     {102, 73, BLUE},  // the outline and a diagonal
    };
    for (const Probe& p : probes) EXPECT_EQ(sim().pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    EXPECT_EQ(sim().text_at(3, 23, 36), " * * * KRUXOLA  CONTROL SETUP * * * ");
    EXPECT_EQ(sim().text_colour_at(3, 24), LIGHT_BLUE);
    const std::pair<int, std::string> labels[] = {
        {1, "CONTROLS"}, {2, "COMPUTER LEVEL"}, {3, "FIRST PLAYER"}, {4, "SECOND PLAYER"},
        {5, "SAVE AND PLAY"}, {6, "PLAY WITHOUT SAVING"},
    };
    for (const auto& [item, label] : labels) {
        // The length of each label decides how many cells are read, so it has to start exactly at
        // the label column.
        EXPECT_EQ(sim().text_at(ITEM_ROWS[item], LABEL_COLUMN, static_cast<int>(label.size())), label);
        EXPECT_EQ(sim().text_colour_at(ITEM_ROWS[item], LABEL_COLUMN), LIGHT_RED);
    }
    EXPECT_EQ(sim().text_colour_at(ITEM_ROWS[1], VALUE_COLUMN), YELLOW);
    EXPECT_EQ(framed_items(), std::vector<int>{1});
    EXPECT_TRUE(sim().host_pointer_visible());
    EXPECT_EQ(sim().pixel(320, 440), DARK_GREY);  // no status: the field shows through
}

// ---- Choosing an item ------------------------------------------------------------------

TEST_F(SetupScreen, TheGreyArrowsMoveTheFrameRoundTheList) {
    start();
    struct Step {
        const char* key;
        int framed;
    };
    // Each step goes on from where the one before it stopped. Up from item 1 leads to 6, and down
    // from 6 leads back to 1.
    const Step steps[] = {
        {"up", 6}, {"up", 5}, {"down", 6}, {"down", 1}, {"down", 2}, {"down", 3}, {"down", 4}, {"down", 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        if (std::string(s.key) == "up") up(); else down();
        // The stored selection and the frame on the screen are checked separately, as either could
        // change without the other.
        EXPECT_EQ(controls_state().selected_item, s.framed);
        EXPECT_EQ(framed_items(), std::vector<int>{s.framed});
    }
}

TEST_F(SetupScreen, TheHelpLinesDescribeTheSelectedItem) {
    start();
    EXPECT_EQ(help_line(20), "One player: the keypad");
    EXPECT_EQ(help_line(21), "Two players: first keypad, second mouse");
    // Changes the controls to the mouse, and the help for the same item has to change with the
    // value.
    right();
    EXPECT_EQ(help_line(20), "One player: the mouse");
    EXPECT_EQ(help_line(21), "Two players: first mouse, second keypad");
    down();
    // The level is still 1 here, yet its help speaks of level 3: the two lines explain the choices
    // and not just the current one.
    EXPECT_EQ(help_line(21), "Level 3: it also plays to win");
    down();
    EXPECT_EQ(help_line(20), "Type the name, up to nine characters");
    up();
    up();  // back to the first item, round past nothing else
    EXPECT_EQ(help_line(20), "One player: the mouse");
}

TEST_F(SetupScreen, APressSelectsAnItemAndASecondPressOnItActsOnIt) {
    start();
    struct Press {
        int x, y;
        int selected;
        std::string controls;  // the value shown afterwards
    };
    // Points in the middle of the first two frames: (320, 102) for item 1 and (320, 134) for item
    // 2.
    const auto [cx, cy] = inside(1);
    const auto [lx, ly] = inside(2);
    // The presses build on each other, so the value shown after one is the starting point of the
    // next. The frame lines do not count as part of an item: x 160 and 480 and y 92 and 112 do
    // nothing, while (161, 93) hits. The last press, at y 120, falls between the bottom of item 1
    // at 112 and the top of item 2 at 124.
    const std::vector<Press> presses = {
        {cx, cy, 1, "MOUSE "},   // on the item selected at start: changes it
        {cx, cy, 1, "KEYPAD"},
        {lx, ly, 2, "KEYPAD"},   // another item: only selects it
        {cx, cy, 1, "KEYPAD"},
        {FRAME_LEFT, cy, 1, "KEYPAD"},  // on the frame lines: nothing
        {FRAME_RIGHT, cy, 1, "KEYPAD"},
        {cx, frame_top(1), 1, "KEYPAD"},
        {cx, frame_bottom(1), 1, "KEYPAD"},
        {FRAME_LEFT + 1, frame_top(1) + 1, 1, "MOUSE "},  // just inside
        {600, 440, 1, "MOUSE "},  // off the list
        {cx, frame_bottom(1) + 8, 1, "MOUSE "},  // between two items
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        click({p.x, p.y});
        EXPECT_EQ(controls_state().selected_item, p.selected);
        EXPECT_EQ(framed_items(), std::vector<int>{p.selected});
        // Six cells are compared, which is why "MOUSE " carries a blank: it shows that the D of
        // KEYPAD was erased.
        EXPECT_EQ(value(1, 6), p.controls);
    }
}

TEST_F(SetupScreen, APressOnTheSelectedNameChangesNothing) {
    start();
    click(inside(3));
    type("Al");
    // A second press on a selected item normally acts on it. A name has no action for a press, so
    // unlike Enter it does not move on to the next item.
    click(inside(3));
    EXPECT_EQ(controls_state().selected_item, 3);
    EXPECT_EQ(value(3), "Al_......");
    EXPECT_FALSE(sim().ended());
}

// ---- Changing values -------------------------------------------------------------------

TEST_F(SetupScreen, LeftRightAndEnterStepTheValuesRoundTheirEnds) {
    start();
    struct Step {
        char key;  // L, R, E(nter)
        std::string controls, level;
    };
    // With two values, Left and Right lead to the same result, so these steps check the change
    // itself and the level list checks the direction.
    const std::vector<Step> on_controls = {
        {'R', "MOUSE ", "1"}, {'R', "KEYPAD", "1"}, {'L', "MOUSE ", "1"}, {'E', "KEYPAD", "1"}, {'E', "MOUSE ", "1"},
    };
    for (const Step& s : on_controls) {
        s.key == 'L' ? left() : s.key == 'R' ? right() : enter();
        EXPECT_EQ(value(1, 6), s.controls);
        EXPECT_EQ(value(2, 1), s.level);
    }
    down();
    // Three values show the direction: Right goes 1, 2, 3 and back to 1, Left goes from 1 to 3 and
    // then 2, and Enter steps the same way as Right.
    const std::vector<Step> on_level = {
        {'R', "MOUSE ", "2"}, {'R', "MOUSE ", "3"}, {'R', "MOUSE ", "1"}, {'L', "MOUSE ", "3"},
        {'L', "MOUSE ", "2"}, {'E', "MOUSE ", "3"}, {'E', "MOUSE ", "1"},
    };
    for (const Step& s : on_level) {
        s.key == 'L' ? left() : s.key == 'R' ? right() : enter();
        EXPECT_EQ(value(1, 6), s.controls);
        EXPECT_EQ(value(2, 1), s.level);
    }
    EXPECT_EQ(controls_state().values.control_setting, 2);
    EXPECT_EQ(controls_state().values.computer_level, 1);
    // Left and Right mean nothing on a name or a command.
    for (int item = 3; item <= 6; ++item) {
        // Moves first and then tries the keys, so starting from the level the loop visits items 3
        // to 6. It ends on the two commands, which only Enter or a press may carry out.
        down();
        left();
        right();
    }
    EXPECT_EQ(controls_state().values.control_setting, 2);
    EXPECT_EQ(controls_state().values.computer_level, 1);
    EXPECT_FALSE(sim().ended());
}

TEST_F(SetupScreen, TypingEditsTheSelectedNameOnly) {
    start();
    type("Zed");  // nothing to type into on the controls item
    EXPECT_EQ(value(1), "KEYPAD   ");
    down();
    down();
    // An empty name shows the mark in the first cell and eight dots, nine cells in all.
    EXPECT_EQ(value(3), "_........");  // the typing mark, then the room left
    struct Step {
        std::string keys;  // typed; '<' is Backspace
        std::string shown;
    };
    // Each step continues with the name the previous one left. "Alexandria" has ten letters, so
    // the last is dropped; one Backspace leaves eight, and eight more empty the name again.
    const std::vector<Step> steps = {
        {"Ann", "Ann_....."},
        {"<", "An_......"},
        {"<<<", "_........"},  // Backspace on an empty name does nothing
        {"Alexandria", "Alexandri"},  // nine at most, no mark when full
        {"<", "Alexandr_"},
        {"<<<<<<<<", "_........"},
        {"a b!~", "a b!~_..."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        // The '<' is turned into the Backspace key here, so it cannot stand for itself in these
        // steps.
        for (char c : s.keys) {
            if (c == '<') key(BACKSPACE); else type(std::string(1, c));
        }
        EXPECT_EQ(value(3), s.shown);
    }
    // Tab types nothing printable.
    key(TAB);
    // Read from the state, where the name stands without the mark and the dots that the screen
    // adds.
    EXPECT_EQ(controls_state().values.first_name, "a b!~");

    down();  // leaving the name takes the mark away
    EXPECT_EQ(value(3), "a b!~....");
    EXPECT_EQ(value(4), "_........");
    type("Bo");
    // The first name must be unchanged after typing into the second.
    EXPECT_EQ(controls_state().values.first_name, "a b!~");
    EXPECT_EQ(controls_state().values.second_name, "Bo");
}

// A host without the player's keyboard (a touch screen) brings up its own
// exactly while a name is selected, however the selection got there.
TEST_F(SetupScreen, TypedTextIsAskedForWhileANameIsSelected) {
    start();
    EXPECT_FALSE(sim().host_text_entry());
    struct Step {
        std::string what;
        std::function<void()> act;
        int selected;
    };
    // The steps run in order and move the selection by arrow keys, round the end of the list and
    // by Enter. Three times up from item 1 goes over 6 and 5 to 4.
    const std::vector<Step> steps = {
        {"down to the level", [this] { down(); }, 2},
        {"down to the first name", [this] { down(); }, 3},
        {"down to the second name", [this] { down(); }, 4},
        {"up to the controls item", [this] { up(); up(); up(); }, 1},
        {"up round the end to the second name", [this] { up(); up(); up(); }, 4},
        {"Enter on the second name goes on", [this] { enter(); }, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Stops at once if the selection is not where the step should lead, since all later steps
        // start from there.
        ASSERT_EQ(controls_state().selected_item, s.selected);
        // True for the two names and false for every other item, so both asking for text entry and
        // ending it are checked.
        EXPECT_EQ(sim().host_text_entry(), s.selected == 3 || s.selected == 4);
    }
}

TEST_F(SetupScreen, EnterOnANameGoesOnToTheNextItem) {
    start();
    down();
    down();
    type("Al");
    enter();
    EXPECT_EQ(controls_state().selected_item, 4);
    // The name stays as typed and loses its mark, so Enter neither clears it nor adds a character.
    EXPECT_EQ(value(3), "Al.......");
    enter();
    // Enter has only selected SAVE AND PLAY. A further Enter would be needed to carry it out, so a
    // player who confirms both names does not leave by accident.
    EXPECT_EQ(controls_state().selected_item, 5);
    EXPECT_FALSE(sim().ended());
}

TEST_F(SetupScreen, WithALockOnOrShiftHeldTheKeysStillWork) {
    start();
    key(CAPS_LOCK);
    key(NUM_LOCK);
    // Makes sure that the lock is really on; otherwise the steps below would prove nothing about
    // it.
    ASSERT_TRUE(platform::caps_lock_on());
    down();
    down();
    EXPECT_EQ(controls_state().selected_item, 3);
    type("ab");  // Caps Lock makes capitals
    EXPECT_EQ(controls_state().values.first_name, "AB");
    up();
    up();
    right();
    EXPECT_EQ(value(1, 6), "MOUSE ");
    // Sent directly, since enter() takes no modifier. Scan code 28 is the Enter key, and with
    // Shift it must still change the value.
    sim().key(28, false, platform::SHIFT_LEFT);  // Shift+Enter
    sim().settle();
    EXPECT_EQ(value(1, 6), "KEYPAD");
}

// ---- Leaving -----------------------------------------------------------------------------

TEST_F(SetupScreen, SaveAndPlayWritesTheChosenValuesAndStartsTheGame) {
    // "keep" at 200 lies between the level field and the first name, so the save must not touch
    // it. There is no DATa.DAT, so the save has to create that one.
    sim().write_file("data.DAT", record_file({{0, "1"}, {128, "1"}, {200, "keep"}}));
    make_game_here();
    start();
    right();       // mouse
    down();
    // Two steps to the right take the level from 1 over 2 to 3.
    right();
    right();       // level 3
    down();
    type("Ann");
    down();
    type("Bob");
    down();
    // All values have been entered and SAVE AND PLAY is selected, but nothing may have been
    // started yet.
    ASSERT_FALSE(sim().ended());
    enter();       // SAVE AND PLAY

    ASSERT_TRUE(sim().ended());
    EXPECT_EQ(sim().exit_status(), 0);
    // The game is handed over to only after the save, so it finds the new values when it reads the
    // files.
    EXPECT_EQ(sim().handed_over_to(), std::optional<std::string>("./kruxola"));
    EXPECT_FALSE(sim().host_pointer_visible());
    for (const char* file : {"data.DAT", "DATa.DAT"}) {
        SCOPED_TRACE(file);
        // Each file must hold all four fields, not just the ones read from it.
        const std::string bytes = sim().read_file(file);
        EXPECT_EQ(bytes.substr(0, 20), "2" + std::string(19, ' '));
        EXPECT_EQ(bytes.substr(128, 5), "3    ");
        EXPECT_EQ(bytes.substr(256, 10), "Ann       ");
        EXPECT_EQ(bytes.substr(384, 10), "Bob       ");
    }
    EXPECT_EQ(sim().read_file("data.DAT").substr(200, 4), "keep");
    // Reads the files back with the game's own loader, which gives the names at nine characters,
    // hence the six blanks after "Ann".
    data::load_settings();
    EXPECT_EQ(data::settings().control_setting, 2);
    EXPECT_EQ(data::settings().computer_level, 3);
    EXPECT_EQ(data::settings().first_name, "Ann      ");
}

TEST_F(SetupScreen, TwoPressesOnSaveAndPlaySaveToo) {
    make_game_here();
    start();
    // The first press only selects the command, and the second carries it out.
    click(inside(5));
    EXPECT_FALSE(sim().ended());
    click(inside(5));
    ASSERT_TRUE(sim().ended());
    // There were no files at the start, so the values shown by default are what gets saved.
    EXPECT_EQ(sim().read_file("data.DAT").substr(0, 2), "1 ");
    EXPECT_EQ(sim().handed_over_to(), std::optional<std::string>("./kruxola"));
}

TEST_F(SetupScreen, LeavingWithoutSavingWritesNothing) {
    const std::string data = record_file({{0, "2"}, {128, "3"}});
    const std::string names = record_file({{256, "Old"}});
    struct Way {
        const char* name;
        // A plain function pointer, which a lambda without captures converts to. The fixture is
        // therefore handed in as an argument.
        void (*leave)(SetupScreen&);
    };
    // Each way starts with the first item selected. "Up and Enter" reaches PLAY WITHOUT SAVING by
    // going round the top of the list.
    const Way ways[] = {
        {"Esc", [](SetupScreen& t) { t.sim().esc(); t.sim().settle(); }},
        {"Esc while typing a name", [](SetupScreen& t) { t.down(); t.down(); t.type("x"); t.sim().esc(); t.sim().settle(); }},
        {"two presses on the last item", [](SetupScreen& t) { t.click(inside(6)); t.click(inside(6)); }},
        {"Up and Enter", [](SetupScreen& t) { t.up(); t.enter(); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        fresh();
        sim().write_file("data.DAT", data);
        sim().write_file("DATa.DAT", names);
        make_game_here();
        start();
        // Switches the controls from mouse to keypad, so a save by mistake would change the first
        // byte of data.DAT.
        right();  // a change that must not be saved
        w.leave(*this);
        ASSERT_TRUE(sim().ended());
        EXPECT_EQ(sim().handed_over_to(), std::optional<std::string>("./kruxola"));
        // The files are compared byte for byte. They are shorter than a saved file, so even a save
        // of unchanged values would show.
        EXPECT_EQ(sim().read_file("data.DAT"), data);
        EXPECT_EQ(sim().read_file("DATa.DAT"), names);
    }
}

TEST_F(SetupScreen, AFailedSaveIsShownAndThePlayerGoesOn) {
    // A directory where the settings file should be: the save cannot
    // replace it, whoever runs the test.
    ASSERT_EQ(::mkdir((sim().directory() + "/data.DAT").c_str(), 0755), 0);
    // The names file could be written without trouble. It must still keep its old contents, since
    // a save changes both files or neither.
    sim().write_file("DATa.DAT", "old names");
    make_game_here();
    start();
    up();
    up();  // SAVE AND PLAY
    enter();

    ASSERT_FALSE(sim().ended());
    // The message has 73 characters, one more than fits on a line. It is broken at the last blank
    // that fits, so "again." goes on the row below and the keys help gives way.
    EXPECT_EQ(field_line(KEYS_ROW), "Not saved: data.DAT is not an ordinary file. Move it away and save");
    EXPECT_EQ(field_line(STATUS_ROW), "again.");
    EXPECT_EQ(sim().read_file("DATa.DAT"), "old names");
    // The command stays selected after the failure, so Enter would try the save again.
    EXPECT_EQ(framed_items(), std::vector<int>{5});

    // Still answering: the player can leave without saving.
    sim().esc();
    // Esc leads to the game although the save failed, so a failed save does not hold the player on
    // this screen.
    sim().settle();
    EXPECT_TRUE(sim().ended());
    EXPECT_EQ(sim().handed_over_to(), std::optional<std::string>("./kruxola"));
}

// ---- A status too long for one line ----------------------------------------------

struct StatusCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    std::string status;
    std::string keys_row, status_row;  // as shown; "" for blank
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the helpers and the fresh start from SetupScreen and adds the parameter, so each status
// runs as a test of its own.
class StatusLines : public SetupScreen, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLines, WrapAtBlanksOntoTheKeysRowAndGiveItBackWhenShorter) {
    const StatusCase& c = GetParam();
    start();
    // A long status first, so that the case's own must also take back what
    // that one left on both rows.
    controls_state().status = std::string(140, 'x');
    // Changing the status does not draw it, so draw_status() is called after each change.
    controls::draw_status();
    controls_state().status = c.status;
    controls::draw_status();
    EXPECT_EQ(field_line(KEYS_ROW), c.keys_row);
    EXPECT_EQ(field_line(STATUS_ROW), c.status_row);
}

// 36 letters, a blank and 35 letters, 72 in all: exactly the width of a line, with a single place
// to break it.
const std::string SEVENTY_TWO = std::string(36, 'a') + " " + std::string(35, 'b');

// With one character more than 72 the text breaks at its only blank, giving 36 letters above and
// 36 below. In the last case two full lines fill both rows, and the "cut" after them is not shown.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusLines,
    ::testing::Values(
        StatusCase{"none", "", std::string(KEYS_HELP), ""},
        StatusCase{"exactly_one_line", SEVENTY_TWO, std::string(KEYS_HELP), SEVENTY_TWO},
        StatusCase{"one_character_more", SEVENTY_TWO + "c", std::string(36, 'a'), std::string(35, 'b') + "c"},
        StatusCase{"link_loop",
                   "Not saved: cannot follow the link data.DAT: its links lead round in a circle. Remove the link and "
                   "save again.",
                   "Not saved: cannot follow the link data.DAT: its links lead round in a",
                   "circle. Remove the link and save again."},
        StatusCase{"full_disk", "Not saved: cannot write DATa.DAT: the disk is full. Make room on it and save again.",
                   "Not saved: cannot write DATa.DAT: the disk is full. Make room on it and", "save again."},
        // Whatever does not fit on the two rows is on standard error.
        StatusCase{"three_lines", std::string(72, 'a') + " " + std::string(72, 'b') + " cut",
                   std::string(72, 'a'), std::string(72, 'b')}),
    [](const auto& info) { return info.param.name; });

TEST_F(SetupScreen, AFailedSaveShowsItsWholeReasonAndWritesItToStandardError) {
    // A link that leads to itself: the reason is too long for one line.
    ASSERT_EQ(::symlink("data.DAT", (sim().directory() + "/data.DAT").c_str()), 0);
    make_game_here();
    start();
    up();
    up();  // SAVE AND PLAY
    ::testing::internal::CaptureStderr();
    // Only this key press is captured, so the text checked below comes from the save and not from
    // the start of the program.
    enter();
    const std::string error_output = ::testing::internal::GetCapturedStderr();

    ASSERT_FALSE(sim().ended());
    // The state keeps the full reason, however it is split up or cut on the screen.
    const std::string whole = controls_state().status;
    EXPECT_NE(whole.find("data.DAT"), std::string::npos) << whole;
    // Checks that the reason really needs more than one row; if it were shorter, the wrapping
    // below would not be tested.
    EXPECT_GT(whole.size(), 72u) << whole;
    // Standard error gets the reason on one line, unbroken, with the program's name in front and
    // nothing else around it.
    EXPECT_EQ(error_output, "controls.exe: " + whole + "\n");
    // The two rows hold the whole reason, broken at a blank.
    EXPECT_EQ(field_line(KEYS_ROW) + " " + field_line(STATUS_ROW), whole);
}

TEST_F(SetupScreen, StartedWhereTheSettingsCannotBeKeptItSaysWhereTheyGo) {
    // The plus sign turns the lambda into a plain function pointer. The settings folder is set
    // inside the started function, just before the program proper begins, because the notice is
    // made as that starts.
    sim().start(+[] {
        platform::settings_folder() = {true, "/home/ann/.local/share/kruxola", "its disk is read-only"};
        controls::controls_start();
    });
    // The reason given with the folder appears in brackets, and the whole notice is wrapped like
    // any other status too long for one row.
    EXPECT_EQ(field_line(KEYS_ROW), "This folder cannot keep the settings (its disk is read-only): they are");
    EXPECT_EQ(field_line(STATUS_ROW), "kept in /home/ann/.local/share/kruxola.");
    // Where it keeps them, a start says nothing.
    fresh();
    start();
    // With the folder left at its normal state there is no notice, so the keys help stands on its
    // row and the status row is blank.
    EXPECT_EQ(field_line(KEYS_ROW), KEYS_HELP);
    EXPECT_EQ(field_line(STATUS_ROW), "");
}

}  // namespace
