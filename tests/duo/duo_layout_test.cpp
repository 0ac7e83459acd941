// The two-player screen under each control setting: names and controls
// shown, who opens the series, and which image each player's marks get.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "duo/duo.hpp"
#include "duo/duo_scenario.hpp"
#include "platform/input.hpp"

namespace duo_test {
namespace {

struct LayoutCase {
    const char* name;
    std::optional<std::string> setting_field;  // none: no "data.DAT" at all
    const char* left_control;
    const char* right_control;
    const char* opener;
    char keypad_mark;
    char mouse_mark;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Only 2 puts the first player on the mouse; any other value plays as 1.
const LayoutCase LAYOUT_CASES[] = {
    {"setting_1", "1", "with num pad", "with mouse", "tipke", 'X', 'O'},
    {"setting_2", "2", "with mouse", "with num pad", "mis", 'O', 'X'},
    {"setting_2_after_blanks", "   2", "with mouse", "with num pad", "mis", 'O', 'X'},
    {"setting_2_in_zero_bytes", std::string("2") + std::string(19, '\0'), "with mouse", "with num pad", "mis", 'O',
     'X'},
    {"no_settings_file", std::nullopt, "with num pad", "with mouse", "tipke", 'X', 'O'},
    {"setting_0", "0", "with num pad", "with mouse", "tipke", 'X', 'O'},
    {"setting_3", "3", "with num pad", "with mouse", "tipke", 'X', 'O'},
    {"setting_2_point_5", "2.5", "with num pad", "with mouse", "tipke", 'X', 'O'},
    {"setting_minus_2", "-2", "with num pad", "with mouse", "tipke", 'X', 'O'},
    {"no_number", "mouse", "with num pad", "with mouse", "tipke", 'X', 'O'},
};

std::string padded(const std::string& text, std::size_t width) {
    std::string out = text;
    out.resize(width, ' ');
    return out;
}

class DuoLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DuoLayout, ShowsNamesControlsAndOpensWithTheFirstPlayer) {
    const LayoutCase& c = GetParam();
    Sim s;
    if (c.setting_field) write_control_setting(s, *c.setting_field);
    write_names(s, "ALICE", "BOB");
    s.start(open_series);

    EXPECT_EQ(s.text_at(11, 5, 9), "ALICE    ");
    EXPECT_EQ(s.text_colour_at(11, 5), platform::MAGENTA);
    EXPECT_EQ(s.text_at(12, 5, 12), padded(c.left_control, 12));
    EXPECT_EQ(s.text_colour_at(12, 5), platform::MAGENTA);
    EXPECT_EQ(s.text_at(11, 65, 9), "BOB      ");
    EXPECT_EQ(s.text_colour_at(11, 65), platform::LIGHT_GREEN);
    EXPECT_EQ(s.text_at(12, 65, 12), padded(c.right_control, 12));
    EXPECT_EQ(s.text_colour_at(12, 65), platform::LIGHT_GREEN);
    EXPECT_EQ(score_line(s), " 0 : 0 ");

    // The first player opens a series and stands on the left.
    EXPECT_EQ(to_move(), c.opener);
    EXPECT_EQ(arrow(s), 'L');
    EXPECT_TRUE(platform::pointer_shown());

    const bool keypad_opens = std::string(c.opener) == duo::KEYPAD_TURN;
    run(s, "turn 5");
    EXPECT_EQ(held_board(), keypad_opens ? "....K...." : "....M....");
    EXPECT_EQ(arrow(s), 'R');
    EXPECT_EQ(to_move(), keypad_opens ? "mis" : "tipke");
    run(s, "turn 1");
    EXPECT_EQ(held_board(), keypad_opens ? "....K.M.." : "....M.K..");
    EXPECT_EQ(arrow(s), 'L');
    EXPECT_TRUE(platform::pointer_shown());

    std::string drawn(9, '.');
    drawn[4] = keypad_opens ? c.keypad_mark : c.mouse_mark;
    drawn[6] = keypad_opens ? c.mouse_mark : c.keypad_mark;
    EXPECT_EQ(screen_board(s), drawn);
}

INSTANTIATE_TEST_SUITE_P(ControlSettings, DuoLayout, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    std::string first_field;  // the whole 10-byte field as stored
    std::string second_field;
    std::string first_shown;
    std::string second_shown;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase NAME_CASES[] = {
    {"full_names", "NINECHARS", "ABCDEFGHI", "NINECHARS", "ABCDEFGHI"},
    // The tenth byte of a field is never shown.
    {"ten_letters", "ABCDEFGHIJ", "KLMNOPQRST", "ABCDEFGHI", "KLMNOPQRS"},
    // Bytes of code 0 after a short name show as empty cells.
    {"zero_padded", std::string("ANN") + std::string(7, '\0'), std::string("JO") + std::string(8, '\0'), "ANN      ",
     "JO       "},
};

class DuoNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DuoNames, AreShownAsStoredUpToNineCharacters) {
    const NameCase& c = GetParam();
    Sim s;
    write_control_setting(s, "1");
    write_names(s, c.first_field, c.second_field);
    s.start(open_series);
    EXPECT_EQ(s.text_at(11, 5, 10), c.first_shown + " ");
    EXPECT_EQ(s.text_at(11, 65, 10), c.second_shown + " ");
}

INSTANTIATE_TEST_SUITE_P(Names, DuoNames, ::testing::ValuesIn(NAME_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The control setting is read afresh for every screen of a series, but a
// game keeps the layout its screen was built with.
TEST(DuoLayoutChange, TakesEffectAtTheNextGameScreen) {
    Sim s;
    start_series(s, "1");
    run(s, "turn 5\nturn 1");
    write_control_setting(s, "2");
    run(s, "turn 9");
    EXPECT_EQ(s.text_at(12, 5, 12), "with num pad");
    EXPECT_EQ(to_move(), "mis");
    EXPECT_EQ(screen_board(s), "..X.X.O..");
    EXPECT_EQ(arrow(s), 'R');

    // The keypad player, still the first player, completes 7-5-3.
    run(s, "turn 2\nturn 7\nturn 8\nturn 3");
    EXPECT_EQ(held_board(), "KMK.K.MMK");
    EXPECT_EQ(score_line(s), " 1 : 0 ");
    ASSERT_TRUE(prompt_shown(s));

    // Next game: the layout of setting 2.  The loser, the mouse player,
    // opens it, and in this layout the mouse player is the first player.
    run(s, "key space");
    EXPECT_EQ(s.text_at(12, 5, 12), "with mouse  ");
    EXPECT_EQ(s.text_at(12, 65, 12), "with num pad");
    EXPECT_EQ(to_move(), "mis");
    EXPECT_EQ(arrow(s), 'L');
    EXPECT_EQ(held_board(), ".........");
    run(s, "turn 5\nturn 1");
    EXPECT_EQ(screen_board(s), "....X.O..");
    // The one-player copy of the setting read at start-up stays as it was.
    EXPECT_EQ(data::settings().control_setting, 1);
}

}  // namespace
}  // namespace duo_test
