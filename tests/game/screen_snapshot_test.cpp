// Whole game screens compared with approved pictures.  A picture is
// approved by looking at it: run with KRUXOLA_APPROVE=1 to write the
// received screens into tests/game/approved, look at them, commit them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/board.hpp"
#include "game/game_screen.hpp"
#include "game/game_test_support.hpp"
#include "platform/screen.hpp"
#include "solo/solo_test_support.hpp"
#include "support/png.hpp"
#include "support/sim.hpp"

namespace {

// Draws whole game screens in a simulator and compares them pixel by pixel with stored PNG files.
// Each test brings the game to a fixed state and hands the simulator and a picture name to
// expect_approved as its last step. That helper either stores the screen as the new approved
// picture or counts the pixels that differ from it.
std::string approved_path(const std::string& name) {
    return std::string(KRUXOLA_SOURCE_DIR) + "/tests/game/approved/" + name + ".png";
}

void expect_approved(const sim::Sim& s, const std::string& name) {
    const std::string path = approved_path(name);
    // The variable's presence alone switches to writing, whatever its value. The test then ends as
    // skipped, because nothing was compared.
    if (std::getenv("KRUXOLA_APPROVE") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        sim::write_png(path, s.screen());
        GTEST_SKIP() << "wrote " << path;
    }
    platform::Surface approved;
    // A missing picture fails here and leaves the helper before any pixel is read.
    ASSERT_TRUE(sim::read_png(path, approved)) << "no approved picture at " << path;
    int differing = 0;
    for (std::size_t i = 0; i < approved.pixels.size(); ++i) differing += approved.pixels[i] != s.screen().pixels[i];
    if (differing != 0) {
        const std::string received = (std::filesystem::temp_directory_path() / (name + ".received.png")).string();
        sim::write_png(received, s.screen());
        ADD_FAILURE() << differing << " pixels differ from " << path << "; received screen in " << received;
    }
}

TEST(ScreenSnapshotTest, OnePlayerGameInTheHumansTurn) {
    sim::Sim s;
    solo_test::start(s, {.board = "X.. .O. ..X", .score_one = 1, .score_two = 12});
    expect_approved(s, "one_player_turn");
}

TEST(ScreenSnapshotTest, OnePlayerGameWonOnTheRisingDiagonal) {
    sim::Sim s;
    solo_test::start(s, {.board = "O.X OX. ...", .score_one = 9});
    s.keypad(1);
    s.settle();
    // X holds 9 and 5, so digit 1 completes the diagonal. Checking 9 + 1 = 10 first tells a missed
    // win from a drawing difference.
    ASSERT_EQ(game::series().score_one, 10);
    expect_approved(s, "one_player_won");
}

TEST(ScreenSnapshotTest, TwoPlayerFrameWithMarksAndTheRightArrow) {
    sim::Sim s;
    game::draw_game_frame(game::Mode::two_player);
    game::series().score_one = 3;
    game::series().score_two = 1;
    game::print_score_line();
    // This changes the board data and draws nothing; the marks reach the screen through the
    // snapshot redrawn below.
    game_test::set_board("XO. .X. O..");
    game::take_board_snapshot();
    game::redraw_board_snapshot();
    game::show_turn_arrow_right();
    expect_approved(s, "two_player_frame");
}

}  // namespace
