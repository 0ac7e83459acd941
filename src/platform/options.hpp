// The command line both programs share: a few options about where the game
// plays and how its picture is shown, read before anything is opened.
//
// A desktop host shows the picture and honours the display options; a host
// without a window of its own (a web page) reads the same line and leaves
// the display options alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/flow.hpp"
#include "platform/result.hpp"

namespace platform {

// The window is a whole multiple of 640 x 480: its pixels stay square
// blocks of screen pixels.  Sixteen times is already wider than any display.
constexpr int MAX_WINDOW_SCALE = 16;

// How the picture is shown.  Alt+Enter switches between the two, and the
// mode in force goes along to the other program at a hand-over.
struct DisplayMode {
    bool fullscreen = true;
    // The window's size as a whole multiple of 640 x 480; 0 leaves it to the
    // host: the largest multiple that fits the desktop.
    int window_scale = 0;

    bool operator==(const DisplayMode&) const = default;
};

struct Options {
    DisplayMode display;
    // Play in the player's own data folder (see play_folder.hpp) instead of
    // the current directory.
    bool play_folder = false;

    bool operator==(const Options&) const = default;
};

// What the command line asks the program to do.
struct CommandLine {
    enum class Action {
        run,      // start with these options
        help,     // print help_text() and end with status 0
        version,  // print version_text() and end with status 0
        error,    // print the error and a pointer to --help, end with status 2
    };
    Action action = Action::run;
    Options options;
    std::string error;  // for Action::error: what was wrong, in one line
};

// Exit status of a command line that could not be understood.
constexpr int USAGE_ERROR_STATUS = 2;

// Reads argv[1..argc-1].  Without arguments: full screen, current directory.
CommandLine parse_command_line(int argc, const char* const* argv);

// The text of --help for the program of that name, with its one-line
// description, and of --version.
std::string help_text(std::string_view program, std::string_view about);
std::string version_text(std::string_view program);

// The options that start another program in this display mode: what a host
// passes on when it hands over, so that the mode survives the hand-over.
std::vector<std::string> display_arguments(const DisplayMode& mode);

// What every runner does first, before the display is touched: reads the
// command line and deals with what ends the program at once.  --help and
// --version print to standard output (status 0), a wrong line prints the
// error and a hint to standard error (status 2), a play folder that cannot
// be made or entered prints why (status 1).  Without --play-folder, a
// current folder that cannot keep the settings is left for the play folder
// (settings_folder.hpp), with a line on standard error.  Gives the options
// to run with (the play folder then already entered), or the program's end
// with that status.
Result<Options, ProgramEnd> take_command_line(std::string_view program, std::string_view about, int argc,
                                              const char* const* argv);

}  // namespace platform
