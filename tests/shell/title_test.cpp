// The title screen as drawn at the restart point, probed at its own
// coordinates, and what the restart point resets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/settings.hpp"
#include "dialogs/dialogs.hpp"
#include "duo/duo.hpp"
#include "game/board.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/settings_folder.hpp"
#include "shell/scene.hpp"
#include "shell/shell.hpp"
#include "solo/solo.hpp"
#include "support/sim.hpp"

namespace {

using namespace platform;

struct Probe {
    const char* what;
    int x, y;
    int colour;
};

// The bands: dark grey 0..4, light grey 5..19, yellow 20..24, dark grey
// field from 25; on the right and at the bottom the outermost band is one
// pixel narrower.
const std::vector<Probe> BAND_PROBES = {
    {"left outer band", 0, 240, DARK_GREY},
    {"left outer band inner edge", 4, 240, DARK_GREY},
    {"left grey band", 5, 240, LIGHT_GREY},
    {"left grey band inner edge", 19, 240, LIGHT_GREY},
    {"left yellow band", 20, 240, YELLOW},
    {"left yellow band inner edge", 24, 240, YELLOW},
    {"field left edge", 25, 240, DARK_GREY},
    {"field right edge", 615, 240, DARK_GREY},
    {"right yellow band", 616, 240, YELLOW},
    {"right yellow band outer edge", 620, 240, YELLOW},
    {"right grey band", 621, 240, LIGHT_GREY},
    {"right grey band outer edge", 635, 240, LIGHT_GREY},
    {"right outer band", 636, 240, DARK_GREY},
    {"right outer band last column", 639, 240, DARK_GREY},
    {"top outer band", 320, 0, DARK_GREY},
    {"top outer band inner edge", 320, 4, DARK_GREY},
    {"top grey band", 320, 5, LIGHT_GREY},
    {"top grey band inner edge", 320, 19, LIGHT_GREY},
    {"top yellow band", 100, 20, YELLOW},
    {"top yellow band inner edge", 100, 24, YELLOW},
    {"field top edge", 100, 25, DARK_GREY},
    {"field bottom edge", 320, 455, DARK_GREY},
    {"bottom yellow band", 320, 456, YELLOW},
    {"bottom yellow band outer edge", 320, 460, YELLOW},
    {"bottom grey band", 320, 461, LIGHT_GREY},
    {"bottom grey band outer edge", 320, 475, LIGHT_GREY},
    {"bottom outer band", 320, 476, DARK_GREY},
    {"bottom outer band last row", 320, 479, DARK_GREY},
    {"corner top left", 0, 0, DARK_GREY},
    {"corner bottom right", 639, 479, DARK_GREY},
    {"yellow corner bottom right", 620, 460, YELLOW},
    {"grey corner bottom right", 635, 475, LIGHT_GREY},
};

// The panel: light blue rim 165..475 x 120..340, blue rim 167..472 x
// 122..338, black field 172..468 x 127..333, the blue outline 192..448 x
// 147..313 and the diagonals joining their corners.
const std::vector<Probe> PANEL_PROBES = {
    {"field just left of the panel", 164, 200, DARK_GREY},
    {"light blue rim left", 165, 200, LIGHT_BLUE},
    {"light blue rim left inner", 166, 200, LIGHT_BLUE},
    {"blue rim left", 167, 200, BLUE},
    {"blue rim left inner", 171, 200, BLUE},
    {"black field left edge", 172, 200, BLACK},
    {"black field right edge", 468, 200, BLACK},
    {"blue rim right", 469, 200, BLUE},
    {"blue rim right outer", 472, 200, BLUE},
    {"light blue rim right", 473, 200, LIGHT_BLUE},
    {"light blue rim right outer", 475, 200, LIGHT_BLUE},
    {"field just right of the panel", 476, 200, DARK_GREY},
    {"light blue rim top", 300, 120, LIGHT_BLUE},
    {"blue rim top", 300, 122, BLUE},
    {"blue rim top inner", 300, 126, BLUE},
    {"black field top edge", 300, 127, BLACK},
    {"black field bottom edge", 300, 333, BLACK},
    {"blue rim bottom", 300, 334, BLUE},
    {"blue rim bottom outer", 300, 338, BLUE},
    {"light blue rim bottom", 300, 339, LIGHT_BLUE},
    {"light blue rim bottom outer", 300, 340, LIGHT_BLUE},
    {"field just below the panel", 300, 341, DARK_GREY},
    {"outline top", 300, 147, BLUE},
    {"outline bottom", 300, 313, BLUE},
    {"outline left", 192, 230, BLUE},
    {"outline right", 448, 230, BLUE},
    {"outline inside", 200, 300, BLACK},
    {"between outline and field", 182, 230, BLACK},
    {"diagonal top left, middle", 182, 137, BLUE},
    {"diagonal top left, end", 192, 147, BLUE},
    {"beside diagonal top left", 183, 137, BLACK},
    {"diagonal bottom right, middle", 458, 323, BLUE},
    {"beside diagonal bottom right", 457, 323, BLACK},
    {"diagonal bottom left, middle", 182, 323, BLUE},
    {"beside diagonal bottom left", 182, 322, BLACK},
    {"diagonal top right, middle", 458, 137, BLUE},
    {"beside diagonal top right", 458, 138, BLACK},
    // The diagonals start on the black field's corners.
    {"field corner top left", 172, 127, BLUE},
    {"field corner bottom right", 468, 333, BLUE},
    {"field corner bottom left", 172, 333, BLUE},
    {"field corner top right", 468, 127, BLUE},
    // Item 1's frame, the others not drawn.
    {"item 1 frame top left", 250, 172, LIGHT_RED},
    {"item 1 frame bottom right", 400, 192, LIGHT_RED},
    {"inside item 1 frame, left of its text", 255, 182, BLACK},
    {"item 2 frame not drawn", 250, 204, BLACK},
    {"item 4 frame not drawn", 400, 288, BLACK},
};

class TitleScreen : public testing::Test {
protected:
    void SetUp() override { sim.start(shell::shell_restart); }
    sim::Sim sim;
};

TEST_F(TitleScreen, BandsAndPanelHaveTheirColours) {
    for (const Probe& p : BAND_PROBES) {
        EXPECT_EQ(sim.pixel(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
    }
    for (const Probe& p : PANEL_PROBES) {
        EXPECT_EQ(sim.pixel(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(TitleScreen, TextsStandOnBlackStripsInTheirColours) {
    struct Text {
        int row, column;
        std::string text;
        int colour;
        int background;  // what lies just left and right of the strip
    };
    const std::vector<Text> texts = {
        {3, 23, " * * * Welcome to the KRUXOLA * * * ", LIGHT_BLUE, DARK_GREY},
        {9, 33, "This is  KRUXOLA !", YELLOW, BLACK},
        {12, 34, "ONE PLAYER MODE", LIGHT_RED, BLACK},
        {14, 34, "TWO PLAYER MODE", LIGHT_RED, BLACK},
        {16, 34, "CONTROL SETUP", LIGHT_RED, BLACK},
        {18, 34, "EXIT GAME", LIGHT_RED, BLACK},
    };
    for (const Text& t : texts) {
        const int length = static_cast<int>(t.text.size());
        EXPECT_EQ(sim.text_at(t.row, t.column, length), t.text);
        for (int i = 0; i < length; ++i) {
            if (t.text[static_cast<std::size_t>(i)] == ' ') continue;
            EXPECT_EQ(sim.text_colour_at(t.row, t.column + i), t.colour) << t.text << " cell " << i;
        }
        // The cells are opaque: black wherever the glyph is not, so the
        // strip is exactly as wide as the text.
        const int y = (t.row - 1) * CELL_HEIGHT;
        const int first_x = (t.column - 1) * CELL_WIDTH;
        const int last_x = (t.column - 1 + length) * CELL_WIDTH - 1;
        EXPECT_EQ(sim.pixel(first_x, y), BLACK) << t.text;
        EXPECT_EQ(sim.pixel(last_x, y), BLACK) << t.text;
        EXPECT_EQ(sim.pixel(first_x - 1, y), t.background) << t.text;
        EXPECT_EQ(sim.pixel(last_x + 1, y), t.background) << t.text;
    }
    // The welcome line's first cell is a blank: a black cell on the grey.
    EXPECT_EQ(sim.text_colour_at(3, 23), -1);
}

TEST_F(TitleScreen, OnlyItemOneIsFramedAndTheMenuWaitsInLightRed) {
    EXPECT_EQ(scene::framed_items(), std::vector<int>{1});
    EXPECT_EQ(platform::current_colour(), LIGHT_RED);
    EXPECT_EQ(shell::shell_state().selected_item, 1);
    EXPECT_TRUE(sim.host_pointer_visible());
    EXPECT_FALSE(sim.ended());
}

TEST(TitleScreenRedraw, CoversWhateverWasOnTheSurface) {
    // The restart point draws over any screen: nothing of an earlier one
    // shows through.
    platform::Surface first;
    {
        sim::Sim fresh;
        fresh.start(shell::shell_restart);
        first = fresh.screen();
    }

    sim::Sim over;
    over.start(+[] {
        platform::set_text_colour(platform::WHITE);
        platform::fill_box(0, 0, 639, 479);
        platform::set_cursor(20, 1);
        platform::print_text("left over from the screen before", platform::LINE_END);
        platform::continue_at(shell::shell_restart);
    });
    EXPECT_TRUE(over.screen().pixels == first.pixels);
}

TEST(RestartPoint, PutsTheSeriesBackToItsStart) {
    sim::Sim sim;
    sim.write_file("data.DAT", std::string("2") + std::string(127, ' ') + "3");
    // A series in full swing, as any screen could leave it.
    game::Series& s = game::series();
    s.score_one = 4;
    s.score_two = 7;
    s.mode_marker = true;
    for (int c = 1; c <= 9; ++c) s.board.cell[static_cast<std::size_t>(c)] = (c % 2 == 0) ? game::MARK_ONE : game::MARK_TWO;
    solo::solo_state().solo_mouse_flag = true;
    dialogs::dialog_state().give_up_flag = true;
    duo::duo_state().turn_record = "mis";
    shell::shell_state().selected_item = 3;

    sim.start(shell::shell_restart);

    EXPECT_EQ(s.score_one, 0);
    EXPECT_EQ(s.score_two, 0);
    EXPECT_FALSE(s.mode_marker);
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(s.board.cell[static_cast<std::size_t>(c)], game::EMPTY) << "cell " << c;
    EXPECT_FALSE(solo::solo_state().solo_mouse_flag);
    EXPECT_FALSE(dialogs::dialog_state().give_up_flag);
    EXPECT_EQ(duo::duo_state().turn_record, "");
    EXPECT_EQ(shell::shell_state().selected_item, 1);
    EXPECT_EQ(scene::framed_items(), std::vector<int>{1});
    EXPECT_EQ(data::settings().control_setting, 2);
    EXPECT_EQ(data::settings().computer_level, 3);
}

TEST(RestartPoint, FirstStartCreatesBothSettingsFilesEmpty) {
    sim::Sim sim;
    sim.start(shell::shell_restart);
    ASSERT_TRUE(scene::menu_showing(sim));
    EXPECT_EQ(sim.read_file("data.DAT"), "");
    EXPECT_EQ(sim.read_file("DATa.DAT"), "");
    EXPECT_EQ(data::settings().control_setting, 0);
    EXPECT_EQ(data::settings().first_name, std::string(9, '\0'));
}

TEST(RestartPoint, SwitchesTheLockTogglesOffAndRereadsTheSettings) {
    sim::Sim sim;
    sim.write_file("data.DAT", "1");
    sim.start(shell::shell_restart);
    ASSERT_EQ(data::settings().control_setting, 1);

    // Num Lock on: no menu key matches any more, but the mouse still works.
    sim.key(platform::SCAN_NUM_LOCK);
    sim.settle();
    ASSERT_TRUE(platform::num_lock_on());
    sim.grey_down();
    sim.settle();
    ASSERT_EQ(shell::shell_state().selected_item, 1);

    // Meanwhile another program changes the settings.
    sim.write_file("data.DAT", "2");

    // EXIT GAME, then No, both by mouse: back at the restart point.
    const auto& exit_item = scene::ITEM_POINTS[3];
    sim.click(exit_item[0], exit_item[1]);
    sim.settle();
    sim.click(exit_item[0], exit_item[1]);
    sim.settle();
    ASSERT_EQ(scene::box_state(scene::EXIT_TITLE), scene::Box::no_framed);
    sim.click(scene::NO_X, scene::NO_Y);
    sim.settle();
    sim.click(scene::NO_X, scene::NO_Y);
    sim.settle();

    ASSERT_TRUE(scene::menu_showing(sim));
    EXPECT_FALSE(platform::num_lock_on());
    EXPECT_EQ(data::settings().control_setting, 2);
    // The click on No lies in CONTROL SETUP's area, which the menu's first
    // pass selects; the arrows work again.
    ASSERT_EQ(shell::shell_state().selected_item, 3);
    sim.grey_down();
    sim.settle();
    EXPECT_EQ(shell::shell_state().selected_item, 4);
}

TEST(RestartPoint, RepeatedRestartsKeepTheStackAndHeapWhereTheyWere) {
    // Every visit to the exit question and back is a chain of hand-offs;
    // none of them may leave frames or memory behind.
    sim::Sim sim;
    sim.start(shell::shell_restart);
    auto round = [&sim] {
        sim.grey_up();
        sim.settle();
        sim.enter();  // EXIT GAME
        sim.settle();
        sim.enter();  // No
        sim.settle();
    };
    round();
    const std::size_t depth = sim.stack_depth();
    const std::size_t heap = sim::heap_in_use();
    for (int i = 0; i < 200; ++i) round();
    // Measured before anything below reads the screen back: that builds a
    // lookup table of its own the first time.
    const std::size_t heap_after = sim::heap_in_use();
    ASSERT_TRUE(scene::menu_showing(sim));
    EXPECT_EQ(sim.stack_depth(), depth);
    EXPECT_LE(heap_after, heap + 4096);
}

// ---- The notice before the title -------------------------------------------------

struct NoticeEnd {
    const char* name;
    void (*end)(sim::Sim&);
    friend void PrintTo(const NoticeEnd& c, std::ostream* os) { *os << c.name; }
};

class SettingsNotice : public ::testing::TestWithParam<NoticeEnd> {
protected:
    // A game started where the settings could not be kept.
    // (The start puts all program state back first, this too.)
    void start_moved() {
        sim.start(+[] {
            platform::settings_folder() = {true, "/home/ann/.local/share/kruxola", "you may not write in it"};
            shell::program_start();
        });
    }
    bool at_title() const { return sim.text_at(9, 33, 18) == "This is  KRUXOLA !"; }
    sim::Sim sim;
};

TEST_P(SettingsNotice, SaysWhereTheSettingsAreKeptUntilAPressOrAWhileThenTheTitle) {
    start_moved();
    EXPECT_FALSE(at_title());
    EXPECT_EQ(sim.text_at(11, 8, 66), "Your settings cannot be kept in the folder the game was started in");
    EXPECT_EQ(sim.text_at(12, 6, 69), "(you may not write in it), so the game keeps them in your own folder:");
    EXPECT_EQ(sim.text_at(14, 26, 30), "/home/ann/.local/share/kruxola");
    EXPECT_EQ(sim.text_colour_at(14, 26), YELLOW);
    EXPECT_EQ(sim.text_at(17, 30, 21), "Press any key to play");

    GetParam().end(sim);
    sim.settle();
    EXPECT_TRUE(at_title());
    // What ended the notice does nothing on the menu: item 1 stays framed.
    EXPECT_EQ(shell::shell_state().selected_item, 1);
    EXPECT_EQ(keyboard_queue_length(), 0);
    sim.grey_down();
    sim.settle();
    EXPECT_EQ(shell::shell_state().selected_item, 2);
}

INSTANTIATE_TEST_SUITE_P(Ends, SettingsNotice,
                         ::testing::Values(NoticeEnd{"a_menu_key", [](sim::Sim& s) { s.grey_down(); }},
                                           NoticeEnd{"a_typed_key", [](sim::Sim& s) { s.space(); }},
                                           NoticeEnd{"a_click", [](sim::Sim& s) { s.click(325, 214); }},
                                           NoticeEnd{"a_right_click", [](sim::Sim& s) { s.click(325, 214, 1); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsNoticeTime, StaysTillAPressAndOnlyAtTheStart) {
    sim::Sim sim;
    sim.start(+[] {
        platform::settings_folder() = {true, "/p", "its disk is read-only"};
        shell::program_start();
    });
    sim.advance(60000);
    EXPECT_NE(sim.text_at(9, 33, 18), "This is  KRUXOLA !");
    // Shift is no key that types, but the player pressed it.
    sim.key(0x2A);
    sim.settle();
    EXPECT_EQ(sim.text_at(9, 33, 18), "This is  KRUXOLA !");

    // The restart point, which every series comes back to, never shows it.
    sim::Sim again;
    again.start(+[] {
        platform::settings_folder() = {true, "/p", "its disk is read-only"};
        shell::shell_restart();
    });
    EXPECT_EQ(again.text_at(9, 33, 18), "This is  KRUXOLA !");
}

TEST(SettingsNoticeTime, AGameThatKeepsItsSettingsWhereItStartedShowsTheTitleAtOnce) {
    sim::Sim sim;
    sim.start(shell::program_start);
    EXPECT_EQ(sim.text_at(9, 33, 18), "This is  KRUXOLA !");
}

}  // namespace
