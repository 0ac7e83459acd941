// Going back to the game: where the game is looked for, and what the player
// sees when it cannot be found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/controls.hpp"
#include "support/sim.hpp"

namespace {

// What stands under the name "kruxola" in one directory: nothing, a file with its execute bits
// set, the same file without them, or a directory of that name.
enum class Kruxola { none, program, not_runnable, directory };

// Puts one of the four kinds into dir, which has to exist already because neither mkdir nor fopen
// makes missing parents. A failed ASSERT here records the failure and returns from this function
// only; the test that called it runs on.
void place(const std::string& dir, Kruxola what) {
    const std::string path = dir + "/kruxola";
    switch (what) {
        case Kruxola::none:
            return;
        case Kruxola::directory:
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            return;
        case Kruxola::program:
        case Kruxola::not_runnable: {
            FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs("#!/bin/sh\n", f);
            std::fclose(f);
            // fopen creates files without execute bits, so the mode is set afterwards. 0755 or
            // 0644 is the sole difference between the runnable and the not runnable game.
            ASSERT_EQ(::chmod(path.c_str(), what == Kruxola::program ? 0755 : 0644), 0);
            return;
        }
    }
}

// One arrangement of up to three games on disk and the one that has to be started.
struct Case {
    const char* name;
    Kruxola here, beside, installed;  // installed: <prefix>/bin when we are in <prefix>/libexec/kruxola
    // When false, own_directory keeps the value reset_state() gave it, and a game lying beside
    // must not be found.
    bool own_directory_known;
    bool in_libexec;  // this program lives in <prefix>/libexec/kruxola
    const char* expected;  // "here", "beside", "installed" or "none"
};

TEST(GameHandOver, TheGameBesideThisProgramComesFirstThenTheInstalledOneThenTheCurrentDirectorys) {
    using K = Kruxola;
    const std::vector<Case> cases = {
        {"only here", K::program, K::none, K::none, true, false, "here"},
        {"only beside", K::none, K::program, K::none, true, false, "beside"},
        {"both: beside wins over a planted one here", K::program, K::program, K::none, true, false, "beside"},
        {"here not runnable", K::not_runnable, K::program, K::none, true, false, "beside"},
        {"beside not runnable", K::program, K::not_runnable, K::none, true, false, "here"},
        {"beside a directory", K::program, K::directory, K::none, true, false, "here"},
        {"beside not runnable, nothing here", K::none, K::not_runnable, K::none, true, false, "none"},
        {"installed: bin beside libexec", K::program, K::none, K::program, true, true, "installed"},
        {"installed, and a game beside us", K::program, K::program, K::program, true, true, "beside"},
        {"bin is only looked at from libexec", K::none, K::none, K::program, true, false, "none"},
        {"own directory unknown", K::none, K::program, K::none, false, false, "none"},
        {"own directory unknown, one here", K::program, K::program, K::none, false, false, "here"},
        {"nowhere", K::none, K::none, K::none, true, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Sim for each case gives an empty directory, so no game of an earlier case is left
        // to be found. The reset has to come before own_directory is set below, or it would wipe
        // it.
        sim::Sim s;
        controls::reset_state();
        const std::string prefix = s.directory() + "/prefix";
        // The folders this build installs the two programs to.
        const std::string beside = c.in_libexec ? prefix + "/" KRUXOLA_INSTALL_CONTROLS_DIR : prefix + "/build";
        const std::string bin = prefix + "/" KRUXOLA_INSTALL_BINDIR;
        std::filesystem::create_directories(beside);
        std::filesystem::create_directories(bin);
        // The directories exist by now. In the Sim's own directory the game is the "here" one,
        // found by a relative path.
        place(s.directory(), c.here);
        place(beside, c.beside);
        place(bin, c.installed);
        if (c.own_directory_known) controls::controls_state().own_directory = beside;

        s.start(controls::controls_start);
        // Esc leaves without saving, which goes straight to the search for the game.
        s.esc();
        s.settle();

        const std::string want = c.expected;
        // With no game to start the program has not ended: it is still waiting with its report on
        // the screen.
        if (want == "none") {
            EXPECT_FALSE(s.ended());
            EXPECT_EQ(s.handed_over_to(), std::nullopt);
        } else {
            ASSERT_TRUE(s.ended());
            EXPECT_EQ(s.exit_status(), 0);
            // The current directory's game is started by a relative path, the other two by their
            // full one. For "installed, and a game beside us" all three exist and the path must be
            // beside + "/kruxola".
            const std::string expected_path = want == "here"     ? std::string("./kruxola")
                                              : want == "beside" ? beside + "/kruxola"
                                                                 : bin + "/kruxola";
            EXPECT_EQ(s.handed_over_to(), expected_path);
            // Wherever the game was found, it is started in the directory this program was started
            // in.
            EXPECT_EQ(s.handed_over_in_directory(), s.directory());
        }
    }
}

TEST(GameHandOver, AGameThatCannotBeFoundIsReportedAndEndsWithAFailure) {
    sim::Sim s;
    controls::reset_state();
    controls::controls_state().own_directory = "/nonexistent-kruxola-dir";
    s.start(controls::controls_start);
    s.esc();
    s.settle();

    ASSERT_FALSE(s.ended());  // the report stays until a key
    // The text takes 41 cells; the five blanks after it check that nothing else follows on the
    // row.
    EXPECT_EQ(s.text_at(1, 1, 46), "Cannot start the game: no \"kruxola\" found     ");
    // The Sim's directory has no fixed name, so the sentence is searched for within the row
    // instead of being compared as a whole.
    const std::string where = s.text_at(2, 1, 80);
    EXPECT_NE(where.find("Looked in " + s.directory() + " or /nonexistent-kruxola-dir"), std::string::npos)
        << where;
    EXPECT_EQ(s.text_at(3, 1, 31), "Hit any key to return to system");

    s.space();
    s.settle();
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 1);
    EXPECT_EQ(s.handed_over_to(), std::nullopt);
}

// Here the report is left by closing the window instead of by a key. The exit status must still be
// 1, so that whoever started the program learns that no game ran.
TEST(GameHandOver, ClosingTheWindowOnTheReportStillEndsWithAFailure) {
    sim::Sim s;
    controls::reset_state();
    s.start(controls::controls_start);
    s.esc();
    s.settle();
    ASSERT_FALSE(s.ended());
    s.close_window();
    s.settle();
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 1);
}

TEST(GameHandOver, AGameThatWillNotStartIsReportedOnTheDisplayBroughtBack) {
    sim::SimOptions options;
    // The game file exists and is runnable, so the search succeeds and the failure comes only from
    // the attempt to start it.
    options.exec_error = ENOEXEC;
    sim::Sim s(options);
    controls::reset_state();
    place(s.directory(), Kruxola::program);
    s.start(controls::controls_start);
    s.esc();
    s.settle();
    EXPECT_EQ(s.exec_attempts(), std::vector<std::string>{"./kruxola"});
    // The display had been given up for the game, so it has to be opened again, once, before the
    // report can be shown.
    EXPECT_EQ(s.display_reopened(), 1);
    ASSERT_FALSE(s.ended());
    // Only the first 68 cells are compared, so the expected text stops in the middle of a word.
    // This report takes one row, which puts the key prompt on row 2 and not on row 3 as for a game
    // not found.
    EXPECT_EQ(s.text_at(1, 1, 68), "Cannot start the game ./kruxola: it is not a program this computer c");
    EXPECT_EQ(s.text_at(2, 1, 31), "Hit any key to return to system");
    s.space();
    s.settle();
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_status(), 1);
}

}  // namespace
