// Going back to the game: the player came here from the game's menu, and
// expects the game again, with whatever was saved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/controls.hpp"
#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"

namespace controls {

namespace {

using namespace platform;

constexpr const char* PROGRAM_NAME = "controls.exe";

// A file we could start: an ordinary file that we may run.
bool runnable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string current_directory() {
    std::array<char, 4096> buffer{};
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
    return buffer.data();
}

// The directory this program was started from, with links resolved: the
// game's folder usually holds only a link to us, and the game itself lies
// beside the file that link points to.
std::string executable_directory() {
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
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
    if (runnable(here)) return here;
    const std::string& beside = controls_state().own_directory;
    if (!beside.empty()) {
        const std::string there = (beside == "/" ? "" : beside) + "/" + GAME_PROGRAM;
        if (runnable(there)) return there;
    }
    return {};
}

void start_game() {
    mouse_function(MOUSE_HIDE);  // this screen is over

    const std::string game = find_game();
    if (game.empty()) {
        const std::string& beside = controls_state().own_directory;
        std::string places = current_directory();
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
