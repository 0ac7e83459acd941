// Faults on the headless host: "controls.exe" that cannot be run in every
// way it can be absent or broken, and the window closed at every screen.
// Each either works or ends with its report and status, and none changes
// the settings files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/board.hpp"
#include "soak/soak_support.hpp"
#include "support/screen_reader.hpp"
#include "support/script.hpp"
#include "support/sim.hpp"

namespace faults {
namespace {

namespace fs = std::filesystem;
using soak::look;
using soak::Screen;
using soak::text_is;

const std::string SETTINGS = std::string("1") + std::string(127, ' ') + "3    ";
const std::string SETTINGS_MOUSE = std::string("2") + std::string(127, ' ') + "1    ";
const std::string NAMES = std::string(256, ' ') + "ALEXANDRA" + std::string(119, ' ') + "BORISLAVA";

// What the two settings files are, to the byte and to the nanosecond.
struct FilesNow {
    std::string settings, names;
    timespec settings_mtime{}, names_mtime{};
};

FilesNow files_now(const sim::Sim& s) {
    FilesNow f;
    f.settings = s.read_file("data.DAT");
    f.names = s.read_file("DATa.DAT");
    struct stat st {};
    if (::stat((fs::path(s.directory()) / "data.DAT").c_str(), &st) == 0) f.settings_mtime = st.st_mtim;
    if (::stat((fs::path(s.directory()) / "DATa.DAT").c_str(), &st) == 0) f.names_mtime = st.st_mtim;
    return f;
}

bool unchanged(const FilesNow& a, const FilesNow& b) {
    return a.settings == b.settings && a.names == b.names && a.settings_mtime.tv_sec == b.settings_mtime.tv_sec &&
           a.settings_mtime.tv_nsec == b.settings_mtime.tv_nsec && a.names_mtime.tv_sec == b.names_mtime.tv_sec &&
           a.names_mtime.tv_nsec == b.names_mtime.tv_nsec;
}

// Both settings files of a player who has played before.
void write_settings(sim::Sim& s) {
    s.write_file("data.DAT", SETTINGS);
    s.write_file("DATa.DAT", NAMES);
}

// CONTROL SETUP chosen on the title by going up from the first item (two
// presses of one key before the program looks merge into one).
void choose_control_setup_going_up(sim::Sim& s) {
    s.grey_up();
    s.settle();
    s.grey_up();
    s.settle();
    s.enter();
    s.settle();
}

// ---- "controls.exe" ----------------------------------------------------------------

struct ControlsCase {
    const char* name;
    std::function<void(const fs::path&)> make;  // what stands there as "controls.exe"
    bool hands_over;
    const char* report;  // the report's first line starts with this
};

void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.name; }

void write_exe(const fs::path& p, const char* text, fs::perms perms) {
    std::ofstream(p) << text;
    fs::permissions(p, perms);
}

const ControlsCase CONTROLS_CASES[] = {
    {"missing", [](const fs::path&) {}, false, "File not found: controls.exe"},
    {"not_executable", [](const fs::path& d) { write_exe(d / "controls.exe", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write); },
     false, "Cannot start controls.exe: this user may not run it"},
    {"a_directory", [](const fs::path& d) { fs::create_directory(d / "controls.exe"); }, false, "File not found: controls.exe"},
    {"an_executable_directory",
     [](const fs::path& d) {
         fs::create_directory(d / "controls.exe");
         fs::permissions(d / "controls.exe", fs::perms::all);
     },
     false, "File not found: controls.exe"},
    {"a_dangling_link", [](const fs::path& d) { fs::create_symlink("gone/controls.exe", d / "controls.exe"); }, false,
     "File not found: controls.exe"},
    {"a_fifo", [](const fs::path& d) { ::mkfifo((d / "controls.exe").c_str(), 0755); }, false, "File not found: controls.exe"},
    {"an_executable", [](const fs::path& d) { write_exe(d / "controls.exe", "#!/bin/sh\n", fs::perms::owner_all); }, true, ""},
    {"a_link_to_an_executable",
     [](const fs::path& d) {
         write_exe(d / "real-controls", "#!/bin/sh\n", fs::perms::owner_all);
         fs::create_symlink("real-controls", d / "controls.exe");
     },
     true, ""},
};

class ControlsExe : public ::testing::TestWithParam<ControlsCase> {};

TEST_P(ControlsExe, HandsOverOrReportsAndEndsOnAKeyLeavingTheFilesAlone) {
    const ControlsCase& c = GetParam();
    for (const bool by_mouse : {false, true}) {
        SCOPED_TRACE(by_mouse ? "chosen with the mouse" : "chosen with the keys");
        sim::Sim s;
        write_settings(s);
        c.make(s.directory());
        const FilesNow before = files_now(s);
        s.start(shell::shell_restart);
        if (by_mouse) {
            s.click(325, 246);  // frames CONTROL SETUP
            s.settle();
            s.click(325, 246);  // and chooses it
        } else {
            // (two presses of one key before the program looks merge into one)
            s.grey_down();
            s.settle();
            s.grey_down();
            s.settle();
            s.enter();
        }
        s.settle();
        if (c.hands_over) {
            ASSERT_TRUE(s.ended());
            EXPECT_EQ(s.exit_status(), 0);
            ASSERT_TRUE(s.handed_over_to().has_value());
            EXPECT_EQ(*s.handed_over_to(), "./controls.exe");
            EXPECT_TRUE(fs::equivalent(s.handed_over_in_directory(), s.directory()));
        } else {
            ASSERT_FALSE(s.ended());
            EXPECT_EQ(look().screen, Screen::failure_report);
            EXPECT_TRUE(text_is(1, 1, c.report)) << "the report's first line";
            // Mouse presses are no key presses; any key ends it, with the
            // failure status.
            s.click(320, 240);
            s.click(320, 240, 1);
            s.advance(5000);
            EXPECT_FALSE(s.ended());
            s.key(30);  // 'a'
            s.settle();
            ASSERT_TRUE(s.ended());
            EXPECT_EQ(s.exit_status(), 1);
            EXPECT_FALSE(s.handed_over_to().has_value());
        }
        EXPECT_TRUE(unchanged(before, files_now(s))) << "the settings files changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlsExe, ::testing::ValuesIn(CONTROLS_CASES),
                         [](const ::testing::TestParamInfo<ControlsCase>& info) { return std::string(info.param.name); });

// Closing the window on the failure report still ends with its status.
TEST(ControlsExeReport, ClosingTheWindowThereEndsWithTheFailureStatus) {
    sim::Sim s;
    write_settings(s);
    const FilesNow before = files_now(s);
    s.start(shell::shell_restart);
    choose_control_setup_going_up(s);
    ASSERT_EQ(look().screen, Screen::failure_report);
    s.close_window();
    s.settle();
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 1);
    EXPECT_TRUE(unchanged(before, files_now(s)));
}

// An executable "controls.exe" that the system then refuses to start: the
// window is already gone, so the display comes back for the report, with
// the reason in plain words; a key ends it with the failure status.
TEST(ControlsExeReport, AnExecThatFailsAfterTheWindowClosedIsReportedOnTheScreen) {
    struct Case {
        int error;
        const char* says;
    };
    for (const Case& c : {Case{ENOEXEC, "Cannot start controls.exe: it is not a program this computer can run"},
                          Case{ENOENT, "Cannot start controls.exe: a program it needs to run is missing"}}) {
        SCOPED_TRACE(c.says);
        sim::SimOptions options;
        options.exec_error = c.error;
        sim::Sim s(options);
        write_settings(s);
        std::ofstream(fs::path(s.directory()) / "controls.exe") << "echo not a program\n";
        fs::permissions(fs::path(s.directory()) / "controls.exe", fs::perms::owner_all);
        const FilesNow before = files_now(s);
        s.start(shell::shell_restart);
        choose_control_setup_going_up(s);

        EXPECT_EQ(s.exec_attempts(), std::vector<std::string>{"./controls.exe"});
        EXPECT_EQ(s.display_reopened(), 1);
        ASSERT_FALSE(s.ended());
        EXPECT_TRUE(text_is(1, 1, c.says));
        EXPECT_TRUE(text_is(2, 1, "Hit any key to return to system"));
        s.key(30);
        s.settle();
        ASSERT_TRUE(s.ended());
        EXPECT_EQ(s.exit_status(), 1);
        EXPECT_TRUE(unchanged(before, files_now(s)));
    }
}

// ---- The window closed at every screen --------------------------------------------------

// A one-player game one cross away from the top row: the marks put on the
// board behind the program's back, and drawn by the game resumed after No.
void one_cross_from_a_line() {
    auto& cell = game::series().board.cell;
    cell[static_cast<std::size_t>(soak::cell_of(7))] = game::MARK_ONE;
    cell[static_cast<std::size_t>(soak::cell_of(8))] = game::MARK_ONE;
    cell[static_cast<std::size_t>(soak::cell_of(1))] = game::MARK_TWO;
    cell[static_cast<std::size_t>(soak::cell_of(2))] = game::MARK_TWO;
}

struct CloseCase {
    const char* name;
    // Step lines of the one input language from the title screen to where
    // the close lands.
    std::vector<std::string> reach;
    // The last line, with the close in it ("close" alone when the program
    // waits already; after an action and a delay when it is busy then).
    std::string close;
    Screen screen;  // what shows when the close arrives
    bool mouse_setting = false;
    // Marks put on the board after the first line of reach (the game
    // draws them once it is built again).
    void (*board)() = nullptr;
    // For a close that arrives while the program is busy: what shows that it
    // came in the middle of it (the program ended there).
    std::function<bool(const sim::Sim&)> landed = nullptr;
};

bool cross_but_no_ring(const sim::Sim&) {
    const soak::Cells c = soak::board_cells();
    return soak::count_of(c, game::MARK_ONE) == 1 && soak::count_of(c, game::MARK_TWO) == 0;
}

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// (The game of "key Return" is played on the keypad or with the mouse, by the setting.)
const std::vector<std::string> TO_THE_FAREWELL = {"key Up", "key Return", "key Left", "key Return"};
const std::vector<std::string> NEAR_A_LINE = {"key Return", "key Escape", "key Return"};

const CloseCase CLOSE_CASES[] = {
    {"title_at_start", {}, "close", Screen::title},
    {"menu_with_item_two_framed", {"key Down"}, "close", Screen::title},
    {"exit_question", {"key Up", "key Return"}, "close", Screen::title},
    {"farewell_screen", TO_THE_FAREWELL, "close", Screen::farewell},
    {"keypad_turn", {"key Return"}, "close", Screen::solo_game},
    {"computer_pause", {"key Return"}, "key KP_5 ; +100 close", Screen::solo_game, false, nullptr, cross_but_no_ring},
    {"one_player_give_up_question", {"key Return", "key Escape"}, "close", Screen::solo_game},
    {"win_announcement", NEAR_A_LINE, "key KP_9 ; +100 close", Screen::solo_game, false, one_cross_from_a_line,
     [](const sim::Sim& s) { return reader::stroke_drawn(game::TOP_ROW) && s.tones().empty(); }},
    {"between_the_two_tones", NEAR_A_LINE, "key KP_9 ; +300 close", Screen::solo_game, false, one_cross_from_a_line,
     [](const sim::Sim& s) { return s.tones().size() == 1; }},
    {"continue_prompt", {"key Return", "key Escape", "key Return", "key KP_9"}, "close", Screen::solo_game, false,
     one_cross_from_a_line},
    {"mouse_turn", {"key Return"}, "close", Screen::solo_game, true},
    {"mouse_play_computer_pause", {"key Return"}, "click 310 250 ; +100 close", Screen::solo_game, true, nullptr,
     cross_but_no_ring},
    {"two_player_keypad_turn", {"key Down", "key Return"}, "close", Screen::duo_game},
    {"two_player_mouse_turn", {"key Down", "key Return", "key KP_5"}, "close", Screen::duo_game},
    {"two_player_give_up_question", {"key Down", "key Return", "key Escape"}, "close", Screen::duo_game},
};

class CloseWindow : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseWindow, EndsTheProgramWithStatusZeroAndLeavesTheFilesAlone) {
    const CloseCase& c = GetParam();
    sim::Sim s;
    s.write_file("data.DAT", c.mouse_setting ? SETTINGS_MOUSE : SETTINGS);
    s.write_file("DATa.DAT", NAMES);
    s.start(shell::shell_restart);
    for (std::size_t i = 0; i < c.reach.size(); ++i) {
        script::play_line(s, c.reach[i]);
        if (i == 0 && c.board != nullptr) c.board();
    }
    ASSERT_FALSE(s.ended());
    const FilesNow before = files_now(s);
    if (c.close == "close") {
        EXPECT_EQ(look().screen, c.screen);
    }
    script::play_line(s, c.close);
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(look().screen, c.screen);
    if (c.landed) {
        EXPECT_TRUE(c.landed(s)) << "the close did not come in the middle of it";
    }
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(s.handed_over_to().has_value());
    EXPECT_TRUE(unchanged(before, files_now(s))) << "the settings files changed";
}

INSTANTIATE_TEST_SUITE_P(Screens, CloseWindow, ::testing::ValuesIn(CLOSE_CASES),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faults
