// The two ways the program stops: handing over to the control-setup program,
// or the credit screen that waits for the space bar and ends.
#include <string>

#include "platform/input.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "platform/services.hpp"
#include "shell/shell.hpp"

namespace shell {

void control_setup_handoff() {
    // The current directory's first: the control-setup program belongs
    // beside the settings files it writes; then the one beside the game's
    // executable, then the installed one (platform::program_places).
    platform::run_program(platform::CONTROL_SETUP.name);
}

void farewell_screen() {
    using namespace platform;

    clear_screen();

    // From now on every key goes to the keyboard queue, where the wait below
    // reads it.
    for (int n = FIRST_USER_KEY; n <= LAST_USER_KEY; ++n) disable_user_key(n);

    // No colour of its own: the exit question leaves cyan current.
    set_cursor(3, 11);
    print_text("This game is programed by Drelvanosky.", LINE_END);

    // Keys typed earlier are still queued and read first, so a space typed
    // on the menu ends this at once.  Only an empty queue is a reason to
    // wait: everything queued is read through first.
    for (;;) {
        const std::string key = read_key();
        if (key == " ") break;
        if (key.empty()) {
            poll_events();
            idle_wait();
        }
    }

    end_program();
}

}  // namespace shell
