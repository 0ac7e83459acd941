// Going back to the game: where the game is looked for, and what the player
// sees when it cannot be found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/controls.hpp"
#include "support/sim.hpp"

namespace {

enum class Kruxola { none, program, not_runnable, directory };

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
            ASSERT_EQ(::chmod(path.c_str(), what == Kruxola::program ? 0755 : 0644), 0);
            return;
        }
    }
}

struct Case {
    const char* name;
    Kruxola here, beside;
    bool own_directory_known;
    const char* expected;  // "here", "beside" or "none"
};

TEST(GameHandOver, TheGameIsLookedForHereFirstThenBesideThisProgram) {
    const std::vector<Case> cases = {
        {"only here", Kruxola::program, Kruxola::none, true, "here"},
        {"only beside", Kruxola::none, Kruxola::program, true, "beside"},
        {"both: here wins", Kruxola::program, Kruxola::program, true, "here"},
        {"here not runnable", Kruxola::not_runnable, Kruxola::program, true, "beside"},
        {"here a directory", Kruxola::directory, Kruxola::program, true, "beside"},
        {"beside not runnable", Kruxola::none, Kruxola::not_runnable, true, "none"},
        {"own directory unknown", Kruxola::none, Kruxola::program, false, "none"},
        {"nowhere", Kruxola::none, Kruxola::none, true, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Sim s;
        controls::reset_state();
        const std::string beside = s.directory() + "/build";
        ASSERT_EQ(::mkdir(beside.c_str(), 0755), 0);
        place(s.directory(), c.here);
        place(beside, c.beside);
        if (c.own_directory_known) controls::controls_state().own_directory = beside;

        s.start(controls::controls_start);
        s.esc();
        s.settle();

        const std::string want = c.expected;
        if (want == "none") {
            EXPECT_FALSE(s.ended());
            EXPECT_EQ(s.handed_over_to(), std::nullopt);
        } else {
            ASSERT_TRUE(s.ended());
            EXPECT_EQ(s.exit_status(), 0);
            EXPECT_EQ(s.handed_over_to(), want == "here" ? "./kruxola" : beside + "/kruxola");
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
    EXPECT_EQ(s.text_at(1, 1, 46), "Cannot start the game: no \"kruxola\" found     ");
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

}  // namespace
