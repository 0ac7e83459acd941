// The command line both programs read before the display is opened, and the
// play folder it can send them to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/options.hpp"
#include "platform/play_folder.hpp"
#include "platform/settings_folder.hpp"
#include "support/case_name.hpp"

namespace {

using namespace platform;
using Action = CommandLine::Action;

// The program's name goes in front, as a real argv has it, so {"--scale", "2"} is parsed with a
// count of 3. The list ends without a null pointer: the count is what bounds it.
CommandLine parse(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"kruxola"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// ---- Lines that run the program ----------------------------------------------------

struct RunCase {
    const char* what;
    std::vector<std::string> arguments;
    // Written in the table as {{fullscreen, window_scale}, play_folder}: {{false, 2}, false} is a
    // window at scale 2 without the play folder. Scale 0 means that no fixed size was asked for.
    Options expected;
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }
};

class RunLineTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunLineTest, GivesTheseOptions) {
    const RunCase& c = GetParam();
    const CommandLine line = parse(c.arguments);
    ASSERT_EQ(line.action, Action::run) << line.error;
    EXPECT_EQ(line.options.display.fullscreen, c.expected.display.fullscreen);
    EXPECT_EQ(line.options.display.window_scale, c.expected.display.window_scale);
    EXPECT_EQ(line.options.play_folder, c.expected.play_folder);
}

// The table fixes how options combine. Full screen is the start value; --window or --scale turns
// it off, unless --fullscreen is given beside the scale, which is then still stored: --fullscreen
// --scale 2 gives {true, 2}. The order of --window and --scale makes no difference, and for a
// repeated --scale the last number stands, so 2 then 3 gives 3.
INSTANTIATE_TEST_SUITE_P(
    Options, RunLineTest,
    ::testing::Values(
        RunCase{"no options: full screen in the current directory", {}, {{true, 0}, false}},
        RunCase{"window of the largest size that fits", {"--window"}, {{false, 0}, false}},
        RunCase{"a bare -- ends the options", {"--"}, {{true, 0}, false}},
        RunCase{"options before --", {"--window", "--scale", "2", "--"}, {{false, 2}, false}},
        RunCase{"full screen asked for", {"--fullscreen"}, {{true, 0}, false}},
        RunCase{"a scale alone asks for a window", {"--scale", "2"}, {{false, 2}, false}},
        RunCase{"scale written with an equals sign", {"--scale=3"}, {{false, 3}, false}},
        RunCase{"window and scale", {"--window", "--scale", "1"}, {{false, 1}, false}},
        RunCase{"scale before window", {"--scale", "4", "--window"}, {{false, 4}, false}},
        RunCase{"full screen with the size Alt+Enter goes to", {"--fullscreen", "--scale", "2"}, {{true, 2}, false}},
        RunCase{"largest scale", {"--scale", "16"}, {{false, 16}, false}},
        RunCase{"leading zero", {"--scale", "02"}, {{false, 2}, false}},
        RunCase{"the later scale counts", {"--scale", "2", "--scale", "3"}, {{false, 3}, false}},
        RunCase{"play folder", {"--play-folder"}, {{true, 0}, true}},
        RunCase{"play folder in a window", {"--play-folder", "--window", "--scale", "2"}, {{false, 2}, true}},
        RunCase{"an option given twice", {"--window", "--window"}, {{false, 0}, false}}),
    [](const auto& info) { return sim::case_name(info.param.what, info.index); });

// ---- Lines that end the program at once -------------------------------------------

struct EndCase {
    const char* what;
    std::vector<std::string> arguments;
    Action action;
    const char* error_holds;  // part of the error message, for Action::error
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }
};

class EndLineTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndLineTest, EndsWithoutRunning) {
    const EndCase& c = GetParam();
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.action, c.action);
    if (c.action == Action::error) {
        EXPECT_NE(line.error.find(c.error_holds), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << line.error;
    }
}

// Help is found ahead of errors on either side of it, even where --scale would take the next word
// as its value, while --scale -2 does take -2 and refuses it as a number. The exception is --,
// after which --help is a plain argument and therefore an error. Accepted scales are whole numbers
// from 1 to 16 in digits alone: 0, 17, +2, 1.5 and '2 ' with its blank are refused, and a
// twenty-digit number must come back unchanged in the message instead of wrapping into the range.
INSTANTIATE_TEST_SUITE_P(
    Options, EndLineTest,
    ::testing::Values(
        EndCase{"help", {"--help"}, Action::help, ""},
        EndCase{"short help", {"-h"}, Action::help, ""},
        EndCase{"version", {"--version"}, Action::version, ""},
        EndCase{"help wins over a wrong option after it", {"--help", "--bogus"}, Action::help, ""},
        EndCase{"help wins over a wrong option before it", {"--bogus", "--help"}, Action::help, ""},
        EndCase{"help wins over a wrong value before it", {"--scale", "0", "--help"}, Action::help, ""},
        EndCase{"help wins where it stands as a value", {"--scale", "--help"}, Action::help, ""},
        EndCase{"the first of version and help wins", {"--version", "--help"}, Action::version, ""},
        EndCase{"help after -- is no option but an argument", {"--", "--help"}, Action::error,
                "unexpected argument '--help'"},
        EndCase{"nothing may follow --", {"--window", "--", "data.DAT"}, Action::error,
                "unexpected argument 'data.DAT'"},
        EndCase{"version after display options", {"--window", "--version"}, Action::version, ""},
        EndCase{"unknown option", {"--bogus"}, Action::error, "unknown option '--bogus'"},
        EndCase{"unknown short option", {"-x"}, Action::error, "unknown option '-x'"},
        EndCase{"a file name", {"data.DAT"}, Action::error, "unexpected argument 'data.DAT'"},
        EndCase{"scale without its number", {"--scale"}, Action::error, "--scale needs a number"},
        EndCase{"scale 0", {"--scale", "0"}, Action::error, "not '0'"},
        EndCase{"scale above the largest", {"--scale", "17"}, Action::error, "not '17'"},
        EndCase{"scale far above the largest", {"--scale", "99999999999999999999"}, Action::error,
                "not '99999999999999999999'"},
        EndCase{"negative scale", {"--scale", "-2"}, Action::error, "not '-2'"},
        EndCase{"scale with a sign", {"--scale", "+2"}, Action::error, "not '+2'"},
        EndCase{"scale that is not whole", {"--scale", "1.5"}, Action::error, "not '1.5'"},
        EndCase{"scale with a blank", {"--scale", "2 "}, Action::error, "not '2 '"},
        EndCase{"empty scale after an equals sign", {"--scale="}, Action::error, "not ''"},
        EndCase{"scale as a word", {"--scale", "two"}, Action::error, "not 'two'"},
        EndCase{"window and full screen at once", {"--window", "--fullscreen"}, Action::error,
                "--window and --fullscreen"},
        EndCase{"an option glued to a value it does not take", {"--window=1"}, Action::error,
                "unknown option '--window=1'"}),
    [](const auto& info) { return sim::case_name(info.param.what, info.index); });

// ---- The hand-over keeps the display mode -----------------------------------------

TEST(DisplayArguments, ReadBackAsTheSameMode) {
    // Full screen with scale 3 is the telling case: --scale 3 by itself reads back as a window, so
    // the arguments must ask for full screen as well. The largest scale checks that what is
    // written stays within what the parser takes.
    for (const DisplayMode mode : {DisplayMode{true, 0}, DisplayMode{true, 3}, DisplayMode{false, 1},
                                   DisplayMode{false, 2}, DisplayMode{false, MAX_WINDOW_SCALE}}) {
        const CommandLine line = parse(display_arguments(mode));
        ASSERT_EQ(line.action, Action::run) << line.error;
        EXPECT_EQ(line.options.display, mode) << "fullscreen " << mode.fullscreen << ", scale " << mode.window_scale;
        EXPECT_FALSE(line.options.play_folder);
    }
}

TEST(HelpText, NamesTheProgramAndEveryOption) {
    const std::string help = help_text("controls.exe", "Sets things.");
    // rfind with position 0 can match at the very start alone, so this tests a prefix: the usage
    // line, then the description on a line of its own.
    EXPECT_EQ(help.rfind("Usage: controls.exe [OPTION]...\nSets things.\n", 0), 0u) << help;
    for (const char* option : {"--play-folder", "--fullscreen", "--window", "--scale N", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // A laptop's player learns that the digit row plays the keypad's game.
    EXPECT_NE(help.find("digit keys 1 to 9"), std::string::npos) << help;
    EXPECT_EQ(version_text("kruxola").rfind("kruxola ", 0), 0u);
}

// ---- The play folder ---------------------------------------------------------------

struct FolderCase {
    const char* what;
    // Null stands for a variable that is not set, an empty string for one that is set to nothing;
    // the table expects the same result from both.
    const char* xdg_data_home;
    const char* home;
    const char* expected;
    friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }
};

class PlayFolderPathTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PlayFolderPathTest, IsTheDataHomesKruxolaFolder) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(play_folder_path(c.xdg_data_home, c.home), c.expected);
}

// An absolute data home is used as it stands; unset, empty or relative, it gives way to HOME with
// .local/share added. So data with /home/me gives /home/me/.local/share/kruxola. HOME must be
// absolute as well, otherwise the result is empty. A trailing slash is not doubled, which matters
// at the root: / gives /kruxola.
INSTANTIATE_TEST_SUITE_P(
    PlayFolder, PlayFolderPathTest,
    ::testing::Values(FolderCase{"data home set", "/data/me", "/home/me", "/data/me/kruxola"},
                      FolderCase{"data home with a trailing slash", "/data/me/", "/home/me", "/data/me/kruxola"},
                      FolderCase{"data home unset", nullptr, "/home/me", "/home/me/.local/share/kruxola"},
                      FolderCase{"data home empty", "", "/home/me", "/home/me/.local/share/kruxola"},
                      FolderCase{"relative data home is ignored", "data", "/home/me", "/home/me/.local/share/kruxola"},
                      FolderCase{"home with a trailing slash", nullptr, "/home/me/", "/home/me/.local/share/kruxola"},
                      FolderCase{"data home at the root", "/", nullptr, "/kruxola"},
                      FolderCase{"home at the root", nullptr, "/", "/.local/share/kruxola"},
                      FolderCase{"neither set", nullptr, nullptr, ""},
                      FolderCase{"relative home, no data home", nullptr, "me", ""},
                      FolderCase{"both empty", "", "", ""}),
    [](const auto& info) { return sim::case_name(info.param.what, info.index); });

TEST(WindowsPlayFolderPath, IsKruxolaInTheApplicationDataFolder) {
    // The result is empty unless the path is complete: C:AppData depends on the current folder of
    // drive C and \AppData on the current drive, so both are refused like a plain relative name.
    // Trailing separators of either kind are dropped before the backslash is added: D:/games//
    // gives D:/games\kruxola. A network path beginning with two backslashes counts as complete.
    const struct {
        const char* appdata;
        const char* expected;
    } cases[] = {
        {R"(C:\Users\me\AppData\Roaming)", R"(C:\Users\me\AppData\Roaming\kruxola)"},
        {R"(C:\Users\me\AppData\Roaming\)", R"(C:\Users\me\AppData\Roaming\kruxola)"},
        {"D:/games//", "D:/games\\kruxola"},
        {R"(C:\)", R"(C:\kruxola)"},
        {R"(\\server\profiles\me)", R"(\\server\profiles\me\kruxola)"},
        {"AppData", ""},
        {R"(C:AppData)", ""},
        {R"(\AppData)", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windows_play_folder_path(c.appdata), c.expected) << (c.appdata ? c.appdata : "(unset)");
    }
}

// Runs the test's body in a fresh temporary folder with the environment and
// current directory put back afterwards.
class PlayFolderEntry : public ::testing::Test {
protected:
    // Saves what the tests are about to change: the current folder and both variables belong to
    // the whole process and would carry over into later tests.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kruxola-play-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        start_ = std::filesystem::current_path();
        keep("XDG_DATA_HOME");
        keep("HOME");
    }
    // Goes back to the starting folder before deleting, so the process does not stand in a removed
    // folder when the next test asks for its path.
    void TearDown() override {
        std::filesystem::current_path(start_);
        for (const auto& [name, value] : kept_) {
            // An empty optional means the variable was not set, which is not the same as set to an
            // empty string; the two are put back differently.
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void keep(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        // The value is copied at once, because a later setenv or unsetenv may invalidate the
        // pointer that getenv returned.
        kept_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::filesystem::path root_;
    std::filesystem::path start_;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST_F(PlayFolderEntry, MakesTheMissingFoldersPrivateAndEntersThem) {
    ::setenv("HOME", root_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    // An Error counts as true when something went wrong, so success is the false case. The second
    // call runs when the check has failed, to get a message.
    ASSERT_FALSE(enter_play_folder()) << enter_play_folder().message;
    const std::filesystem::path folder = root_ / ".local/share/kruxola";
    // equivalent compares the folders themselves and not their spelling, so a temporary path that
    // runs through a link still matches.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
    for (const auto& made : {root_ / ".local", root_ / ".local/share", folder}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        // The mask leaves the permission bits and drops the file type. Each of the three levels is
        // checked, since a private last folder would say nothing about its parents.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

TEST_F(PlayFolderEntry, LeavesAnExistingFolderAndItsFilesAlone) {
    const std::filesystem::path folder = root_ / "data/kruxola";
    std::filesystem::create_directories(folder);
    // Not the 0700 that a newly made folder gets, so a call that reset the mode would be caught
    // below.
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    { std::FILE* f = std::fopen((folder / "data.DAT").c_str(), "w"); std::fputs("2", f); std::fclose(f); }
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ASSERT_FALSE(enter_play_folder()) << enter_play_folder().message;
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
    EXPECT_EQ(std::filesystem::file_size("data.DAT"), 1u);
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms(0755));
}

TEST_F(PlayFolderEntry, AFileInTheWayIsAnErrorNamingTheFolder) {
    { std::FILE* f = std::fopen((root_ / "kruxola").c_str(), "w"); std::fclose(f); }
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    const std::string problem = enter_play_folder().message;
    EXPECT_NE(problem.find((root_ / "kruxola").string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("Not a directory"), std::string::npos) << problem;
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), start_));
}

TEST_F(PlayFolderEntry, NoHomeAtAllIsAnError) {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_NE(enter_play_folder().message.find("neither XDG_DATA_HOME nor HOME"), std::string::npos);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), start_));
}

// ---- Where the settings are kept without --play-folder -------------------------

class SettingsFolderChoice : public PlayFolderEntry {
protected:
    // The base goes first because it makes root_, which the two paths below are built from. The
    // choice is remembered between calls, so it is cleared before each test and again afterwards.
    // The data folder does not exist yet, which lets a test see whether it was made.
    void SetUp() override {
        PlayFolderEntry::SetUp();
        reset_settings_folder();
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
    }
    void TearDown() override {
        reset_settings_folder();
        PlayFolderEntry::TearDown();
    }
    // A current folder no file can be made in, whoever runs the test: one
    // that has been removed.
    void enter_removed_folder() {
        // The order counts: the folder must be entered while it exists and is then removed from
        // under the process. Files can no longer be made in it, and that stops root too, unlike
        // missing permissions.
        const std::filesystem::path gone = root_ / "gone";
        std::filesystem::create_directory(gone);
        std::filesystem::current_path(gone);
        std::filesystem::remove(gone);
    }
};

TEST_F(SettingsFolderChoice, AFolderThatCanKeepThemIsKeptAndLeftAsItWas) {
    const std::filesystem::path here = root_ / "here";
    std::filesystem::create_directory(here);
    std::filesystem::current_path(here);
    EXPECT_FALSE(choose_settings_folder());
    EXPECT_FALSE(settings_folder().moved);
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), here));
    EXPECT_TRUE(std::filesystem::is_empty(here));
    EXPECT_FALSE(std::filesystem::exists(root_ / "data"));
}

TEST_F(SettingsFolderChoice, AFolderThatCannotIsLeftForThePlayFolderAndTheNoticeSaysWhereAndWhy) {
    enter_removed_folder();
    // True here means there is a problem, as with Error, although the name reads the other way
    // round.
    EXPECT_TRUE(settings_can_be_kept_here());
    // Moving to the play folder is a success and not an error; that it happened is told by moved,
    // folder and reason.
    EXPECT_FALSE(choose_settings_folder());
    const std::filesystem::path play = root_ / "data/kruxola";
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), play));
    EXPECT_TRUE(settings_folder().moved);
    EXPECT_EQ(settings_folder().folder, play.string());
    EXPECT_EQ(settings_folder().reason, "it is no longer there");
    EXPECT_EQ(moved_notice(),
              "This folder cannot keep the settings (it is no longer there): they are kept in " + play.string() + ".");
    // The play folder itself can keep them: a second start there stays.
    reset_settings_folder();
    // The remembered result is cleared but the process is still in the play folder, so the choice
    // is made afresh there and finds no cause to move.
    EXPECT_FALSE(choose_settings_folder());
    EXPECT_FALSE(settings_folder().moved);
}

TEST_F(SettingsFolderChoice, WithoutAPlayFolderEitherTheProgramStaysAndSaysWhy) {
    enter_removed_folder();
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // The current folder fails because it was removed, the play folder for lack of both variables;
    // the message joins the two reasons in that order.
    const Error problem = choose_settings_folder();
    EXPECT_TRUE(problem);
    EXPECT_EQ(problem.message,
              "the settings cannot be kept in this folder (it is no longer there), nor in the play folder: no play "
              "folder: neither XDG_DATA_HOME nor HOME is set to an absolute path");
    EXPECT_FALSE(settings_folder().moved);
}

TEST_F(SettingsFolderChoice, AReadOnlyFolderIsLeftWhenPermissionsHold) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from writing";
    const std::filesystem::path locked = root_ / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms(0555));
    std::filesystem::current_path(locked);
    EXPECT_FALSE(choose_settings_folder());
    // Write permission is given back before the checks, so the clean-up could empty the folder
    // even if a file had been left in it.
    std::filesystem::permissions(locked, std::filesystem::perms(0755));
    EXPECT_TRUE(settings_folder().moved);
    EXPECT_EQ(settings_folder().reason, "you may not write in it");
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}

}  // namespace

namespace {

// Another user's play folder, reached directly or through a link, is not
// entered (root plays the other user with a made-up user id).
TEST_F(PlayFolderEntry, AHomeThatDoesNotExistIsRefusedAndNotMade) {
    // Just the last part of the path is missing, so making it would be possible; the refusal has
    // to come from a check and not from a failing mkdir.
    const std::filesystem::path home = root_ / "nonexistent";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    const Error problem = enter_play_folder();
    EXPECT_NE(problem.message.find("HOME (" + home.string() + ") is no folder that exists"), std::string::npos)
        << problem.message;
    EXPECT_FALSE(std::filesystem::exists(home));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), start_));
    // A data home named outright may be made, below a home or not.
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    // Being absent is no obstacle for XDG_DATA_HOME: the data folder does not exist either, yet
    // the call succeeds. HOME still points at the missing folder and no longer matters.
    EXPECT_FALSE(enter_play_folder());
}

TEST_F(PlayFolderEntry, AnotherUsersFolderIsRefusedAndNotEntered) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's folder here";
    constexpr uid_t OTHER = 4321;
    for (const bool through_link : {false, true}) {
        SCOPED_TRACE(through_link ? "through a link" : "the folder itself");
        const std::filesystem::path data = root_ / (through_link ? "linked" : "direct");
        // Directly, the folder is direct/kruxola itself. Through a link, linked/kruxola points at
        // theirs, so the owner that counts is that of the target and not of the link, which
        // belongs to root.
        const std::filesystem::path theirs = root_ / (through_link ? "theirs" : "direct/kruxola");
        std::filesystem::create_directories(theirs);
        std::filesystem::create_directories(data);
        if (through_link) std::filesystem::create_directory_symlink(theirs, data / "kruxola");
        ASSERT_EQ(::chown(theirs.c_str(), OTHER, OTHER), 0);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        const Error problem = enter_play_folder();
        // Root's rights would let it enter, so EPERM has to come from looking at the owner.
        EXPECT_EQ(problem.code, EPERM);
        EXPECT_NE(problem.message.find("belongs to another user"), std::string::npos) << problem.message;
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), start_));
    }
}

}  // namespace
