// Going back to the game: the player came here from the game's menu, and
// expects the game again, with whatever was saved.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/controls.hpp"
#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/os.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"

namespace controls {

namespace {

using namespace platform;

constexpr const char* PROGRAM_NAME = "controls.exe";

// The directory this program was started from, with links resolved: the
// game's folder usually holds only a link to us, and the game itself lies
// beside the file that link points to.
std::string executable_directory() {
    const std::string path = os::executable_path();
    return path.empty() ? std::string() : os::folder_of(path);
}

// The player sees why the game did not come back, on the screen and on
// standard error, and the program ends with a failure status at the next
// key.
[[noreturn]] void game_not_started(const std::string& first_line, const std::string& second_line) {
    failure_report(PROGRAM_NAME, {first_line, second_line});
}

}  // namespace

std::string find_game() {
    const std::string here = std::string("./") + GAME_PROGRAM;
    if (os::runnable(here)) return here;
    const std::string& beside = controls_state().own_directory;
    if (!beside.empty()) {
        const std::string there = (beside == "/" ? "" : beside) + "/" + GAME_PROGRAM;
        if (os::runnable(there)) return there;
    }
    return {};
}

void start_game() {
    mouse_function(MOUSE_HIDE);  // this screen is over

    const std::string game = find_game();
    if (game.empty()) {
        const std::string& beside = controls_state().own_directory;
        std::string places = os::current_folder();
        if (!beside.empty() && beside != places) places += " or " + beside;
        game_not_started(std::string("Cannot start the game: no \"") + GAME_PROGRAM + "\" found",
                         "Looked in " + places);
    }

    host().shutdown();
    host().exec_program(game);
    // Still here: the game could not be started after all, and the window
    // is already gone.
    const int error = errno;
    std::fprintf(stderr, "%s: cannot start the game %s: %s\n", PROGRAM_NAME, game.c_str(), std::strerror(error));
    throw ProgramEnd{1};
}

void program_start() {
    controls_state().own_directory = executable_directory();
    set_graphics_mode();
    continue_at(controls_start);
}

}  // namespace controls
