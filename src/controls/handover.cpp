// Going back to the game: the player came here from the game's menu, and
// expects the game again, with whatever was saved.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/controls.hpp"
#include "platform/flow.hpp"
#include "platform/host.hpp"
#include "platform/input.hpp"
#include "platform/os.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"

namespace controls {

namespace {

using namespace platform;

// The player sees why the game did not come back, on the screen and on
// standard error, and the program ends with a failure status at the next
// key.
[[noreturn]] void game_not_started(const std::string& first_line, const std::string& second_line) {
    failure_report(PROGRAM_NAME, {first_line, second_line});
}

}  // namespace

std::vector<std::string> game_places() {
    // The game this program was installed or built with comes first, so that
    // a stale copy in the current directory never stands in for it; the
    // current directory's only when there is none beside us.
    std::vector<std::string> places;
    const std::string& beside = controls_state().own_directory;
    if (!beside.empty()) {
        places.push_back(os::join(beside, GAME_PROGRAM));
        // An installed copy: we live in <prefix>/libexec/kruxola, the game
        // in <prefix>/bin (<prefix>/games in the Debian package), the two
        // folders the build installs to.
        const std::string controls_dir = "/" KRUXOLA_INSTALL_CONTROLS_DIR;
        if (beside.size() > controls_dir.size() && beside.ends_with(controls_dir)) {
            const std::string prefix = beside.substr(0, beside.size() - controls_dir.size());
            places.push_back(os::join(os::join(prefix, KRUXOLA_INSTALL_BINDIR), GAME_PROGRAM));
        }
    }
    places.push_back("./" + GAME_PROGRAM);
    return places;
}

std::string find_game() {
    const std::vector<std::string> places = game_places();
    for (const std::string& place : places) {
        if (!os::runnable(place)) continue;
        // The current directory's game, the last resort, runs as the player
        // only when it is the player's own (or root's) and nobody else's to
        // change.
        if (place == places.back()) {
            if (const Error distrust = trusted_program(place)) {
                print_error_line(PROGRAM_NAME, "not starting " + place + " of this folder: " + distrust.message);
                continue;
            }
        }
        return place;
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
        game_not_started("Cannot start the game: no \"" + GAME_PROGRAM + "\" found",
                         "Looked in " + places);
    }
    hand_over(PROGRAM_NAME, game, "the game " + game);
}

void program_start() {
    // With links resolved: the game's folder usually holds only a link to
    // us, and the game itself lies beside the file that link points to.
    controls_state().own_directory = own_folder();
    set_graphics_mode();
    continue_at(controls_start);
}

}  // namespace controls
